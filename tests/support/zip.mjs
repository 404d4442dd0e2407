// A small zip writer for tests. Each entry may lie about itself: `size` is the unpacked size
// the directory declares, `local` and `packed` replace the local header offset and the
// compressed size, and `data` given as bytes with `method` 8 is taken as already deflated.
import { constants, crc32, deflateRawSync } from 'node:zlib';

function header(length, fields) {
  const out = Buffer.alloc(length);
  for (const [at, width, value] of fields) {
    if (width === 2) out.writeUInt16LE(value, at);
    else out.writeUInt32LE(value >>> 0, at);
  }
  return out;
}

export function makeZip(entries, { comment = '', directoryAt, count } = {}) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const entry of entries) {
    const { name, method = 8 } = entry;
    const plain = typeof entry.data === 'string' ? Buffer.from(entry.data) : null;
    const packedData = method === 8 && plain ? deflateRawSync(plain) : Buffer.from(entry.data);
    const nameBytes = Buffer.from(name);
    const size = entry.size ?? (plain ?? packedData).length;
    const crc = plain ? crc32(plain) : 0;
    const local = header(30, [[0, 4, 0x04034b50], [4, 2, 20], [6, 2, 0x800], [8, 2, method], [14, 4, crc],
      [18, 4, packedData.length], [22, 4, size], [26, 2, nameBytes.length], [28, 2, 0]]);
    central.push(Buffer.concat([header(46, [[0, 4, 0x02014b50], [4, 2, 20], [6, 2, 20], [8, 2, 0x800],
      [10, 2, method], [16, 4, crc], [20, 4, entry.packed ?? packedData.length], [24, 4, size],
      [28, 2, nameBytes.length], [42, 4, entry.local ?? offset]]), nameBytes]));
    parts.push(local, nameBytes, packedData);
    offset += local.length + nameBytes.length + packedData.length;
  }
  const directory = Buffer.concat(central);
  const commentBytes = Buffer.from(comment);
  const end = header(22, [[0, 4, 0x06054b50], [8, 2, entries.length], [10, 2, count ?? entries.length],
    [12, 4, directory.length], [16, 4, directoryAt ?? offset], [20, 2, commentBytes.length]]);
  return Buffer.concat([...parts, directory, end, commentBytes]);
}

// Raw DEFLATE data of `megabytes` MiB of zero bytes and `extra` more, made without ever
// holding the unpacked bytes: fully flushed pieces are independent and can be repeated.
export function deflatedZeros(megabytes, extra = 0) {
  const piece = deflateRawSync(Buffer.alloc(1 << 20), { finishFlush: constants.Z_FULL_FLUSH });
  return Buffer.concat([...Array(megabytes).fill(piece), deflateRawSync(Buffer.alloc(extra))]);
}
