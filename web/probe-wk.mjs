import { launch } from "./tools/browsers.mjs";
const b = await launch("webkit");
try {
  let t = Date.now();
  await b.open("file:///tmp/ours.html#sidekind");
  console.log("light", Date.now() - t);
  t = Date.now();
  const p = b.open("file:///tmp/ours-editor.html#sidekind").then(() => console.log("editor loaded", Date.now() - t), (e) => console.log("err", String(e).slice(0, 100), Date.now() - t));
  await p;
  for (let i = 0; i < 10; i++) {
    console.log(await b.evaluate(() => [document.readyState, document.getElementById("build-status")?.textContent]).catch((e) => String(e).slice(0, 80)));
    await new Promise((r) => setTimeout(r, 3000));
  }
} finally { await b.close(); }
