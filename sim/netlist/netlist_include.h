// .include FILE (and .inc): the cards of another file in the card's place,
// the file found from the folder of the one that includes it.
#pragma once

#include <string>
#include <vector>

#include "sim/netlist/netlist_lines.h"

// The deepest chain of files one netlist may include, itself first.
inline constexpr size_t kIncludeDepth = 8;

// Replaces every .include card of `lines` by the cards of its file, and so on
// in those. `folder` is where `lines` came from ("" for the current folder,
// else ending in a separator); `reading` the full paths of the files being
// read, the outermost first. Sets `lines.error` naming the card's file and
// line on a file that cannot be read, a loop or too deep a chain.
void ExpandIncludes(NetLines& lines, const std::wstring& folder, std::vector<std::wstring>& reading);

// The full path of `path`, in lower case: one text for one file.
std::wstring FileKey(const std::wstring& path);

// "C:\\a\\b.cir" -> "C:\\a\\".
std::wstring FolderOf(const std::wstring& path);

// The whole file, false when it cannot be opened.
bool ReadWholeText(const std::wstring& path, std::string* text);
