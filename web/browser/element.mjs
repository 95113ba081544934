// An element made with its properties set and its children in it, as the
// views draw them.
export function element(tag, props = {}, ...children) {
  const made = Object.assign(document.createElement(tag), props);
  made.append(...children);
  return made;
}
