#pragma once

#include <QtGlobal>

#include <string_view>

namespace vsp {

/// A small LZ77 packing for text held in memory for long (a journal's long bodies): fast both ways,
/// about half the size for prose. The packed form is made and read by this process only; it is never
/// written to a file.
///
/// A packed stream is a run of sequences, each a token byte (literal count in the high four bits,
/// match length less four in the low four; 15 in either says more follows, in bytes of up to 255),
/// the literals, then, unless the stream ends there, the match's distance back (two bytes, little
/// endian) and the rest of its length.

/// The most bytes packBytes() can write for `size` bytes.
qsizetype packedSizeBound(qsizetype size);

/// Packs `bytes` into `out`, which has room for packedSizeBound() bytes; returns the number written.
/// The same bytes always pack the same way.
qsizetype packBytes(std::string_view bytes, char* out);

/// Unpacks `packed` into `out`, which has room for `size` bytes (the unpacked size), stopping once at
/// least `wanted` bytes are there (a prefix is cheaper than the whole). Returns the bytes written, at
/// least `wanted` and at most `size`; -1 when `packed` is not a stream that unpacks to `size` bytes
/// (only then may `out` hold less than asked for).
qsizetype unpackBytes(std::string_view packed, char* out, qsizetype size, qsizetype wanted);

} // namespace vsp
