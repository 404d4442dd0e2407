// Reads the texts of chosen entries from a zip held in memory: only the central directory and
// the local headers of wanted entries, inflated by the platform's raw-DEFLATE decompressor.

const LIMIT = 80 * 1024 * 1024;
const DAMAGED = 'That zip file is damaged or incomplete. Download it again.';
const TOO_LARGE = 'That zip file is too large to be a Bible text.';
const END_SIGNATURE = 0x06054b50;
const END_LENGTH = 22;
// The web view's decompressor unpacks each input chunk whole before it can be stopped, so
// the data goes in small pieces: a zip bomb then ends a few megabytes past the limit.
const PIECE = 16 * 1024;

const names = new TextDecoder();

// The bytes at..at+length, or the damaged-file failure when they run past the end.
function span(bytes, at, length) {
  if (at + length > bytes.length) throw new Error(DAMAGED);
  return bytes.subarray(at, at + length);
}

function record(bytes, at, length) {
  const part = span(bytes, at, length);
  return new DataView(part.buffer, part.byteOffset, part.byteLength);
}

// The end record nearest the end of the file; a comment may follow it.
function endRecord(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = bytes.length - END_LENGTH; at >= 0; at -= 1) {
    if (view.getUint32(at, true) === END_SIGNATURE) return record(bytes, at, END_LENGTH);
  }
  throw new Error(DAMAGED);
}

function* directory(bytes) {
  const end = endRecord(bytes);
  let at = end.getUint32(16, true);
  for (let left = end.getUint16(10, true); left > 0; left -= 1) {
    const entry = record(bytes, at, 46);
    const nameLength = entry.getUint16(28, true);
    yield {
      method: entry.getUint16(10, true),
      packed: entry.getUint32(20, true),
      size: entry.getUint32(24, true),
      local: entry.getUint32(42, true),
      name: names.decode(span(bytes, at + 46, nameLength)),
    };
    at += 46 + nameLength + entry.getUint16(30, true) + entry.getUint16(32, true);
  }
}

function entryData(bytes, { local, packed }) {
  const header = record(bytes, local, 30);
  return span(bytes, local + 30 + header.getUint16(26, true) + header.getUint16(28, true), packed);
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
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > room) {
      await reader.cancel();
      throw new Error(TOO_LARGE);
    }
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  return { text: parts.join(''), size };
}

function stored(data, room) {
  if (data.length > room) throw new Error(TOO_LARGE);
  return { text: new TextDecoder().decode(data), size: data.length };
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
  for (const entry of directory(bytes)) {
    if (!wanted(entry.name)) continue;
    declared += entry.size;
    if (declared > LIMIT) throw new Error(TOO_LARGE);
    const data = entryData(bytes, entry);
    const { text, size } = entry.method === 8 ? await inflate(data, LIMIT - made) : stored(data, LIMIT - made);
    made += size;
    texts.set(entry.name, text);
  }
  return texts;
}
