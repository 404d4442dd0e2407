// The page's entry: says where it runs until the reading page takes over.
import { host } from './host.js';

const line = document.getElementById('status');
line.textContent = host.app ? 'Velmora Bible Reader is running.' : 'Velmora Bible Reader, browser preview.';
document.documentElement.dataset.ready = 'true';
