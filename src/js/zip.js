// Reads the texts of chosen entries from a zip held in memory: only the central directory and
// the local headers of wanted entries, inflated by the platform's raw-DEFLATE decompressor.
// Each entry's unpacked bytes must have the size and CRC-32 the directory gives; anything the
// bytes do not bear out is a damaged file, in the reader's words, never the decompressor's.

const LIMIT = 80 * 1024 * 1024;
const DAMAGED = 'That zip file is damaged or incomplete. Download it again.';
const TOO_LARGE = 'That zip file is too large to be a Bible text.';
const LOCKED = 'That zip file is locked with a password.';
const OTHER_METHOD = 'That zip file uses a kind of compression the reader cannot open.';
const messages = new Set([DAMAGED, TOO_LARGE, LOCKED, OTHER_METHOD]);
const END_SIGNATURE = 0x06054b50;
const END_LENGTH = 22;
const ZIP64_LOCATOR = 0x07064b50;
const ZIP64_END = 0x06064b50;
const ENTRY_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const ZIP64_FIELDS = 0x0001;
const STORED = 0;
const DEFLATED = 8;
// The web view's decompressor unpacks each input chunk whole before it can be stopped, so
// the data goes in small pieces: a zip bomb then ends a few megabytes past the limit.
const PIECE = 16 * 1024;

const names = new TextDecoder();

// The bytes at..at+length, or the damaged-file failure when they run past the end.
function span(bytes, at, length) {
  if (!Number.isSafeInteger(at + length) || at + length > bytes.length) throw new Error(DAMAGED);
  return bytes.subarray(at, at + length);
}

// A record of at least `length` bytes that starts with `signature`.
function record(bytes, at, length, signature) {
  const part = span(bytes, at, length);
  const view = new DataView(part.buffer, part.byteOffset, part.byteLength);
  if (signature !== undefined && view.getUint32(0, true) !== signature) throw new Error(DAMAGED);
  return view;
}

const long = (view, at) => Number(view.getBigUint64(at, true));

// Where the central directory starts and how many entries it has: from the end record nearest
// the end of the file (a comment may follow it), or from the zip64 end record it points to.
function directoryPlace(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = bytes.length - END_LENGTH; at >= 0; at -= 1) {
    if (view.getUint32(at, true) !== END_SIGNATURE) continue;
    const end = record(bytes, at, END_LENGTH);
    if (at >= 20 && view.getUint32(at - 20, true) === ZIP64_LOCATOR) {
      const zip64 = record(bytes, long(view, at - 12), 56, ZIP64_END);
      return { at: long(zip64, 48), count: long(zip64, 32) };
    }
    return { at: end.getUint32(16, true), count: end.getUint16(10, true) };
  }
  throw new Error(DAMAGED);
}

// The sizes and offset a zip64 extra field holds for those the entry gives as 0xFFFFFFFF.
function widened(extra, fields) {
  for (let at = 0; at + 4 <= extra.byteLength; at += 4 + extra.getUint16(at + 2, true)) {
    if (extra.getUint16(at, true) !== ZIP64_FIELDS) continue;
    let next = at + 4;
    for (const [key, value] of Object.entries(fields)) {
      if (value !== 0xFFFFFFFF) continue;
      if (next + 8 > at + 4 + extra.getUint16(at + 2, true)) throw new Error(DAMAGED);
      fields[key] = long(extra, next);
      next += 8;
    }
  }
  return fields;
}

function* directory(bytes) {
  const place = directoryPlace(bytes);
  let at = place.at;
  for (let left = place.count; left > 0; left -= 1) {
    const entry = record(bytes, at, 46, ENTRY_SIGNATURE);
    const nameLength = entry.getUint16(28, true);
    const extraLength = entry.getUint16(30, true);
    const sizes = { size: entry.getUint32(24, true), packed: entry.getUint32(20, true), local: entry.getUint32(42, true) };
    yield {
      flags: entry.getUint16(8, true),
      method: entry.getUint16(10, true),
      crc: entry.getUint32(16, true),
      ...widened(record(bytes, at + 46 + nameLength, extraLength), sizes),
      name: names.decode(span(bytes, at + 46, nameLength)),
    };
    at += 46 + nameLength + extraLength + entry.getUint16(32, true);
  }
}

function entryData(bytes, { local, packed }) {
  const header = record(bytes, local, 30, LOCAL_SIGNATURE);
  return span(bytes, local + 30 + header.getUint16(26, true) + header.getUint16(28, true), packed);
}

const crcTable = Uint32Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c;
});

// The CRC-32 of the bytes, going on from that of the bytes before them.
function crc32(data, crc = 0) {
  let c = ~crc;
  for (let i = 0; i < data.length; i += 1) c = crcTable[(c ^ data[i]) & 0xFF] ^ (c >>> 8);
  return ~c >>> 0;
}

function piecewise(data) {
  let at = 0;
  return new ReadableStream({
    pull(controller) {
      if (at >= data.length) return controller.close();
      controller.enqueue(data.subarray(at, (at += PIECE)));
    },
  }, { highWaterMark: 0 });
}

// Inflates and decodes as it goes; stops the decompressor as soon as more than `room`
// bytes have come out.
async function inflate(data, room) {
  const reader = piecewise(data).pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const decoder = new TextDecoder();
  const parts = [];
  let size = 0;
  let crc = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > room) {
      await reader.cancel();
      throw new Error(TOO_LARGE);
    }
    crc = crc32(value, crc);
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  return { text: parts.join(''), size, crc };
}

function stored(data, room) {
  if (data.length > room) throw new Error(TOO_LARGE);
  return { text: new TextDecoder().decode(data), size: data.length, crc: crc32(data) };
}

async function unpack(bytes, entry, room) {
  if (entry.flags & 1) throw new Error(LOCKED);
  if (entry.method !== STORED && entry.method !== DEFLATED) throw new Error(OTHER_METHOD);
  const data = entryData(bytes, entry);
  const made = entry.method === DEFLATED ? await inflate(data, room) : stored(data, room);
  if (made.size !== entry.size || made.crc !== entry.crc) throw new Error(DAMAGED);
  return made;
}

// The texts of the wanted entries by name, in directory order. Both the sizes the directory
// declares and the bytes actually unpacked are held to the limit.
export async function readZip(buffer, wanted) {
  const bytes = ArrayBuffer.isView(buffer)
    ? new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength)
    : new Uint8Array(buffer);
  const texts = new Map();
  let declared = 0;
  let made = 0;
  try {
    for (const entry of directory(bytes)) {
      if (!wanted(entry.name)) continue;
      declared += entry.size;
      if (declared > LIMIT) throw new Error(TOO_LARGE);
      const { text, size } = await unpack(bytes, entry, LIMIT - made);
      made += size;
      texts.set(entry.name, text);
    }
  } catch (error) {
    throw messages.has(error?.message) ? error : new Error(DAMAGED);
  }
  return texts;
}
