// A small zip writer for tests. Each entry may lie about itself: `size` is the unpacked size
// the directory declares, `local` and `packed` replace the local header offset and the
// compressed size, `crc` the CRC-32 (of the text, or of bytes stored as they are), `flags` the
// general-purpose flags, and `data` given as bytes with another `method` is taken as already
// packed. `zip64` writes the zip64 end records and gives every size and offset in zip64 fields.
import { constants, crc32, deflateRawSync } from 'node:zlib';

function header(length, fields) {
  const out = Buffer.alloc(length);
  for (const [at, width, value] of fields) {
    if (width === 2) out.writeUInt16LE(value, at);
    else out.writeUInt32LE(value >>> 0, at);
  }
  return out;
}

const WIDE = 0xFFFFFFFF;
const zip64Fields = (...values) => {
  const out = Buffer.alloc(4 + 8 * values.length);
  out.writeUInt16LE(1, 0);
  out.writeUInt16LE(8 * values.length, 2);
  values.forEach((value, i) => out.writeBigUInt64LE(BigInt(value), 4 + 8 * i));
  return out;
};

export function makeZip(entries, { comment = '', directoryAt, count, zip64 = false } = {}) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const entry of entries) {
    const { name, method = 8 } = entry;
    const plain = typeof entry.data === 'string' ? Buffer.from(entry.data) : method === 0 ? Buffer.from(entry.data) : null;
    const packedData = method === 8 && typeof entry.data === 'string' ? deflateRawSync(plain) : Buffer.from(entry.data);
    const nameBytes = Buffer.from(name);
    const size = entry.size ?? (plain ?? packedData).length;
    const crc = entry.crc ?? (plain ? crc32(plain) : 0);
    const flags = 0x800 | (entry.flags ?? 0);
    const packed = entry.packed ?? packedData.length;
    const at = entry.local ?? offset;
    const localExtra = zip64 ? zip64Fields(size, packedData.length) : Buffer.alloc(0);
    const centralExtra = zip64 ? zip64Fields(size, packed, at) : Buffer.alloc(0);
    const [size32, packed32, at32] = zip64 ? [WIDE, WIDE, WIDE] : [size, packed, at];
    const local = header(30, [[0, 4, 0x04034b50], [4, 2, zip64 ? 45 : 20], [6, 2, flags], [8, 2, method], [14, 4, crc],
      [18, 4, zip64 ? WIDE : packedData.length], [22, 4, size32], [26, 2, nameBytes.length], [28, 2, localExtra.length]]);
    central.push(Buffer.concat([header(46, [[0, 4, 0x02014b50], [4, 2, 20], [6, 2, 20], [8, 2, flags],
      [10, 2, method], [16, 4, crc], [20, 4, packed32], [24, 4, size32],
      [28, 2, nameBytes.length], [30, 2, centralExtra.length], [42, 4, at32]]), nameBytes, centralExtra]));
    parts.push(local, nameBytes, localExtra, packedData);
    offset += local.length + nameBytes.length + localExtra.length + packedData.length;
  }
  const directory = Buffer.concat(central);
  const commentBytes = Buffer.from(comment);
  const total = count ?? entries.length;
  const directoryStart = directoryAt ?? offset;
  const end = header(22, [[0, 4, 0x06054b50], [8, 2, zip64 ? 0xFFFF : entries.length], [10, 2, zip64 ? 0xFFFF : total],
    [12, 4, zip64 ? WIDE : directory.length], [16, 4, zip64 ? WIDE : directoryStart], [20, 2, commentBytes.length]]);
  if (!zip64) return Buffer.concat([...parts, directory, end, commentBytes]);
  const zip64End = Buffer.alloc(56);
  zip64End.writeUInt32LE(0x06064b50, 0);
  zip64End.writeBigUInt64LE(44n, 4);
  zip64End.writeUInt16LE(45, 12);
  zip64End.writeUInt16LE(45, 14);
  zip64End.writeBigUInt64LE(BigInt(entries.length), 24);
  zip64End.writeBigUInt64LE(BigInt(total), 32);
  zip64End.writeBigUInt64LE(BigInt(directory.length), 40);
  zip64End.writeBigUInt64LE(BigInt(directoryStart), 48);
  const locator = Buffer.alloc(20);
  locator.writeUInt32LE(0x07064b50, 0);
  locator.writeBigUInt64LE(BigInt(offset + directory.length), 8);
  locator.writeUInt32LE(1, 16);
  return Buffer.concat([...parts, directory, zip64End, locator, end, commentBytes]);
}

// Raw DEFLATE data of `megabytes` MiB of zero bytes and `extra` more, made without ever
// holding the unpacked bytes: fully flushed pieces are independent and can be repeated.
export function deflatedZeros(megabytes, extra = 0) {
  const piece = deflateRawSync(Buffer.alloc(1 << 20), { finishFlush: constants.Z_FULL_FLUSH });
  return Buffer.concat([...Array(megabytes).fill(piece), deflateRawSync(Buffer.alloc(extra))]);
}

// The CRC-32 of those zero bytes, made the same way.
export function zerosCrc(megabytes, extra = 0) {
  const mebibyte = Buffer.alloc(1 << 20);
  let crc = 0;
  for (let i = 0; i < megabytes; i += 1) crc = crc32(mebibyte, crc);
  return crc32(Buffer.alloc(extra), crc);
}
