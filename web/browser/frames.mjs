// The page's one render scheduler: work that needs the layout (scrolling,
// measuring) waits for the page's next frame, so that many asks between two
// frames lay the page out once, not once each.
const queued = new Set();

// Runs `fn` when the page next draws, once however often `key` asks before.
export function inNextFrame(key, fn) {
  if (queued.has(key)) return;
  queued.add(key);
  requestAnimationFrame(() => {
    queued.delete(key);
    fn();
  });
}
