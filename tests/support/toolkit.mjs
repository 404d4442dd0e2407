// Which GTK a reader binary was built with (3 or 4), read from the libraries it links.
import { execFileSync } from 'node:child_process';

export const gtkOf = (binary) => (/\blibgtk-3\.so/.test(execFileSync('ldd', [binary], { encoding: 'utf8' })) ? 3 : 4);
