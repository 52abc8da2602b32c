/*
 * Reads, checks, builds and writes recipe text, and replays its edits. Parse splits the text into
 * lines and checks that each line is UTF-8. It then checks the first line's name and version and
 * hands each non-blank line, cut at '#', to ParseEdit, recording its line number. Load reads a
 * regular file and passes its bytes to Parse. Of prints edits and parses that text, and Save
 * writes the kept text unchanged. ApplyRecipe runs the edits through the session and names the
 * line of any edit that fails.
 */
#include "shell/recipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string_view>

#include "engine/cancel.h"
#include "imagefiles/atomic_file.h"
#include "shell/session.h"

namespace mondoray {

namespace {

constexpr std::string_view kFormatName = "mondoray-recipe";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Far beyond any list of edits a person writes; keeps a wrong file from filling the memory.
constexpr off_t kMaxRecipeBytes = 16 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The characters of line before offset, for a column people count.
size_t Characters(std::string_view line, size_t offset) {
  size_t count = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
  // once.
  for (size_t i = 0; i < offset && i < line.size(); ++i) count += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  return count;
}

// The offset of the first byte of line that is not part of well-formed UTF-8, or npos.
size_t FirstNonUtf8(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // The lead byte's high bits give the length; a stray continuation byte, or 0xF8 and above,
    // gives 0 and is refused.
    size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > line.size()) return i;
    // 0x7F >> length keeps the lead byte's payload bits: mask 0x1F for length 2, 0x0F for 3, 0x07
    // for 4.
    uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(line[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points beyond Unicode.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C0 80 decodes to 0, which is below kLeast[2] = 0x80 and so is refused as
    // overlong.
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return i;
    i += length;
  }
  return std::string_view::npos;
}

// The part of a line before its comment, and where its text starts and ends within the line.
struct Content {
  size_t begin = 0, end = 0;
  bool Empty() const { return begin == end; }
};

Content ContentOf(std::string_view line) {
  Content c;
  // With no '#', find gives npos and min turns it into the line's size. A '#' anywhere on the line
  // starts the comment.
  c.end = std::min(line.find('#'), line.size());
  while (c.begin < c.end && IsBlank(line[c.begin])) ++c.begin;
  while (c.end > c.begin && IsBlank(line[c.end - 1])) --c.end;
  return c;
}

// "mondoray-recipe 1": the format's name, blanks, the version.
void CheckFirstLine(std::string_view line, const std::string& file) {
  const Content c = ContentOf(line);
  const std::string expected = std::string(kFormatName) + " " + std::to_string(Recipe::kFormatVersion);
  const std::string_view text = line.substr(c.begin, c.end - c.begin);
  // The name must be followed by a blank or by the end of the line. "mondoray-recipes 1" fails
  // here, while a bare "mondoray-recipe" passes here and fails below on empty digits.
  if (text.substr(0, kFormatName.size()) != kFormatName ||
      (text.size() > kFormatName.size() && !IsBlank(text[kFormatName.size()])))
    throw RecipeError(file, 1, Characters(line, c.begin) + 1,
                      "not a recipe: the first line must be \"" + expected + "\"");
  size_t at = c.begin + kFormatName.size();
  while (at < c.end && IsBlank(line[at])) ++at;
  const std::string_view digits = line.substr(at, c.end - at);
  int version = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  // from_chars must take every digit, so "1x" is refused; version < 1 refuses "0" and "-1".
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || version < 1)
    throw RecipeError(file, 1, Characters(line, at) + 1,
                      "the first line must give the recipe format's version: \"" + expected + "\"");
  if (version > Recipe::kFormatVersion)
    throw RecipeError(file, 1, Characters(line, at) + 1,
                      "recipe format version " + std::string(digits) + " is newer than this program, which reads version " +
                          std::to_string(Recipe::kFormatVersion));
}

}  // namespace

Recipe Recipe::Parse(std::string text, const std::string& fileName) {
  Recipe recipe;
  recipe.text_ = std::move(text);
  recipe.fileName_ = fileName;
  std::string_view rest(recipe.text_);
  // The mark is skipped only for the split; it stays in text_, so Save writes it back.
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  if (rest.empty()) throw RecipeError(fileName, 1, 1, "the recipe is empty; its first line must be \"mondoray-recipe 1\"");
  for (size_t number = 1; !rest.empty(); ++number) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    // min keeps the last line without '\n' from stepping past the end; a final '\n' leaves rest
    // empty, so it adds no extra line.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // CRLF line endings read the same as LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (const size_t bad = FirstNonUtf8(line); bad != std::string_view::npos)
      throw RecipeError(fileName, number, Characters(line, bad) + 1, "this is not UTF-8 text");
    if (number == 1) {
      CheckFirstLine(line, fileName);
      continue;
    }
    const Content c = ContentOf(line);
    if (c.Empty()) continue;
    try {
      recipe.edits_.push_back(ParseEdit(line.substr(c.begin, c.end - c.begin)));
    } catch (const EditError& e) {
      // The edit's column is an offset into the text given to ParseEdit, so c.begin is added to
      // make it an offset in the whole line.
      throw RecipeError(fileName, number, Characters(line, c.begin + e.Column()) + 1, e.what());
    }
    // editLines_ stays parallel to edits_, which ApplyRecipe relies on when it indexes both with
    // the same i.
    recipe.editLines_.push_back(number);
  }
  return recipe;
}

Recipe Recipe::Load(const std::string& path) {
  // Not blocking: a FIFO given by mistake is refused below instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error(path + ": " + (errno == ENOENT ? "no such file" : std::strerror(errno)));
  // Closes the descriptor on every exit, including each throw below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw Error(path + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw Error(path + ": is a folder, not a recipe file");
  if (!S_ISREG(info.st_mode)) throw Error(path + ": is not a regular file");
  if (info.st_size > kMaxRecipeBytes) throw Error(path + ": is too large for a recipe (over 16 MiB)");
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(path + ": cannot be read: " + std::strerror(errno));
    // Only the size reported by fstat is read; if the file grows meanwhile, the extra bytes are
    // not read.
    if (n == 0) break;  // shrunk while being read: what there is
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  return Parse(std::move(text), path);
}

Recipe Recipe::Of(const std::vector<Edit>& edits) {
  // Parsing the built text gives the edits and line numbers in the same way as for a loaded file:
  // edit i lands on line i + 2.
  std::string text = std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\n";
  for (const Edit& edit : edits) text += PrintEdit(edit) + "\n";
  return Parse(std::move(text), "recipe");
}

void Recipe::Save(const std::string& path) const {
  WriteFileAtomically(path, [&](const std::string& tempPath) {
    // Binary mode writes the kept bytes unchanged, including any '\r'.
    std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
    out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    out.flush();
    if (!out) throw ImageFileError(path, "the recipe cannot be written");
  });
}

void ApplyRecipe(Session& session, const Recipe& recipe) {
  for (size_t i = 0; i < recipe.Edits().size(); ++i) {
    const Edit& edit = recipe.Edits()[i];
    try {
      session.Apply(edit);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const OperationCancelled&) {
      throw;
    } catch (const std::exception& e) {
      throw Error(recipe.FileName() + ":" + std::to_string(recipe.EditLines()[i]) + ": " + PrintEdit(edit) +
                  " cannot run on this picture: " + e.what());
    }
  }
}

}  // namespace mondoray
