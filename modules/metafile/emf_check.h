#pragma once
// The structure of an enhanced metafile, checked before the converter sees it: the converter
// trusts every size, count and offset in the records and reads wherever they point.

#include <cstddef>
#include <cstdint>
#include <span>

namespace mondoray {

// The length of the metafile up to the end of its end-of-file record. Throws CodecError
// ("corrupt enhanced metafile (...)") when a record does not fit in the file, a field points
// outside its record, the data stored at an offset is shorter than its header says, or the
// end-of-file record is missing.
size_t CheckEmfStructure(std::span<const uint8_t> data);

}  // namespace mondoray
