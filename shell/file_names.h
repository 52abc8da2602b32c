#pragma once
// Names the open and save flows derive from a path. Both '/' and '\' count as folder
// separators, so names typed or passed in the other convention split the same way.

#include <string>

namespace mondoray {

// Everything up to and including the last separator ("" when there is none).
std::string FolderPart(const std::string& path);
// Everything after the last separator.
std::string FileNamePart(const std::string& path);

// The proposed name for saving: the file-name part without its extension (from its last dot;
// a name without a dot is kept whole) followed by "_bw.jpg". The folder is not part of it.
std::string DefaultSaveName(const std::string& path);

}  // namespace mondoray
