// A program's name is a C++ name, as the module's export of it is named,
// and the page's address and list name it. No DOM.
export const isProgramName = (name) => /^[A-Za-z_][A-Za-z0-9_]*$/.test(name);
