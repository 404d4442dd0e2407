// Applies the saved look before the first paint, so the page never flashes the wrong theme.
(() => {
  let saved = {};
  try {
    saved = JSON.parse(localStorage.getItem('settings')) ?? {};
  } catch {
    saved = {};
  }
  const root = document.documentElement;
  const dark = matchMedia('(prefers-color-scheme: dark)').matches;
  root.dataset.theme = saved.theme && saved.theme !== 'auto' ? saved.theme : dark ? 'dark' : 'light';
  root.dataset.font = saved.font || 'serif';
  if (saved.size) root.style.setProperty('--reading-size', `${saved.size}px`);
})();
