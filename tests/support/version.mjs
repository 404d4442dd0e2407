// The reader's version, from the one place it is set: the top-level project().
import { readFileSync } from 'node:fs';

export const [, version] = readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8')
  .match(/project\(\S+ VERSION (\S+)/);
