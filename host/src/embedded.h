// The payload compiled into the executable.
#pragma once

#include <memory>
#include <string_view>

#include "fstree.h"
#include "status.h"

// The built-in payload as a read-only tree; files are served straight from
// the executable's image.
std::shared_ptr<const Fsys> embeddedTree();

// The pack format the packer writes and the executable carries:
//   "FPK1", u32 count, count * (u32 name length, name, u64 offset, u64 size), data
// with offsets from the start of the pack, integers little-endian.
Status parsePack(std::string_view pack, MemFs& fs);
