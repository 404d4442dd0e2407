// The page's entry. The reading page builds itself into the frame from here.
document.documentElement.dataset.ready = 'true';
