#pragma once
// A recipe: edits kept in a text file to be replayed on other photos (convert --recipe, apply
// --recipe). The file is UTF-8 text a person can read, edit and keep under version control:
//
//   mondoray-recipe 1            the format and its version, alone on the first line
//   # a comment                  '#' starts a comment, to the end of the line
//   depth=0.35,85                one edit a line, in the text form of ParseEdit
//   resample=long:2000,lanczos3  # a comment after an edit
//
// Blank lines and spaces around an edit are allowed. A step keeps its meaning forever: when an
// operation changes, its new behaviour is a new version of the step, written "name@2=...", and
// a line without "@" is version 1 and renders as it always did. The whole file is read before
// any edit runs; an unknown step or version, a bad value or a missing argument refuses the
// whole recipe with the file, line and column. A recipe loaded and saved again keeps its bytes:
// the text is kept as read, comments, blank lines and spellings included.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "shell/edit.h"

namespace mondoray {

class Session;

// A fault in a recipe's text: "FILE:LINE:COLUMN: what is wrong", line and column counted from 1,
// the column in characters.
class RecipeError : public Error {
 public:
  RecipeError(const std::string& file, size_t line, size_t column, const std::string& message)
      : Error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message),
        line_(line),
        column_(column) {}
  size_t Line() const { return line_; }
  size_t Column() const { return column_; }

 private:
  size_t line_, column_;
};

class Recipe {
 public:
  static constexpr int kFormatVersion = 1;

  // Reads text, the whole of a recipe file called fileName (for the messages). Throws RecipeError.
  static Recipe Parse(std::string text, const std::string& fileName);
  // Reads the regular file at path. Throws Error naming the file when it cannot be read or is
  // not a regular file, RecipeError for a fault in its text.
  static Recipe Load(const std::string& path);
  // A new recipe of these edits, one a line after the first line.
  static Recipe Of(const std::vector<Edit>& edits);
  // Writes Text() to path in one step (a failure leaves the old file); throws ImageFileError.
  void Save(const std::string& path) const;

  const std::vector<Edit>& Edits() const { return edits_; }
  // The line of each edit, from 1.
  const std::vector<size_t>& EditLines() const { return editLines_; }
  const std::string& FileName() const { return fileName_; }
  // The file's bytes, as read or as made by Of.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::string fileName_;
  std::vector<Edit> edits_;
  std::vector<size_t> editLines_;
};

// Applies the recipe's edits to the session's picture in order, each through Session::Apply.
// Throws Error naming the recipe's line and the edit when one cannot run on this picture.
void ApplyRecipe(Session& session, const Recipe& recipe);

}  // namespace mondoray
