// The three browser engines, headless, behind one small interface:
// Chromium and Firefox ESR driven by puppeteer-core, WebKitGTK by its
// WebDriver (MiniBrowser, on a virtual display) through selenium-webdriver.
// Each is Debian's own browser; nothing is downloaded. With { headful },
// Chromium and Firefox open a window too, on a virtual display, as a
// learner's do (a headless Chromium lets a file:// page do what a learner's
// refuses it).
//
//   const browser = await launch("chromium", { headful: true });
//   await browser.open(url);
//   await browser.type("3 4 5");          // into the page's line field
//   await browser.press("Enter");         // or "Control+d"
//   await browser.evaluate(fn, ...args);  // fn runs in the page
//   await browser.back(); await browser.forward();  // through the history
//   await browser.viewport(1280, 800);    // the page's window, in CSS pixels: the size it got
//   await browser.copy(text);             // onto the clipboard, as a learner copies it
//   await browser.paste(text);            // and pasted into the line field
//   browser.requests                      // every URL the page asked for (not WebKit)
//   await browser.close();
import puppeteer from "puppeteer-core";
import { Builder, By, Key } from "selenium-webdriver";
import { spawn } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { createServer } from "node:net";

export const engines = ["chromium", "firefox", "webkit"];

const chromiumArgs = [
  "--no-sandbox", // as root in CI
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];

export async function launch(engine, { headful = false } = {}) {
  return withClipboard(engine === "webkit" ? await launchWebKit() : await launchPuppeteer(engine, headful));
}

// A virtual display, for a browser's window: its name, and kill().
async function virtualDisplay() {
  const xvfb = start("Xvfb", ["-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "2560x1600x24"]);
  return { display: `:${await xvfb.firstLine}`, kill: () => xvfb.child.kill() };
}

// Through the clipboard, as a learner copies and pastes: copied from a text
// box put on the page for it, the focus then in the line field.
function withClipboard(browser) {
  browser.copy = async (text) => {
    await browser.evaluate(`(${(text) => {
      const box = document.createElement("textarea");
      box.id = "copied";
      box.value = text;
      document.body.prepend(box);
      box.select();
    }})(${JSON.stringify(text)})`);
    await browser.press("Control+c");
    await browser.evaluate(() => {
      document.getElementById("copied").remove();
      document.getElementById("input").focus();
    });
  };
  browser.paste = async (text) => {
    await browser.copy(text);
    await browser.press("Control+v");
  };
  return browser;
}

async function launchPuppeteer(engine, headful) {
  const screen = headful ? await virtualDisplay() : null;
  const options = { headless: !headful, ...(screen && { env: { ...process.env, DISPLAY: screen.display } }) };
  const browser = await puppeteer.launch(
    engine === "chromium"
      ? { browser: "chrome", executablePath: "/usr/bin/chromium", args: chromiumArgs, ...options }
      : { browser: "firefox", executablePath: "/usr/bin/firefox-esr", ...options },
  ).catch((e) => {
    screen?.kill();
    throw e;
  });
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  return {
    engine,
    requests,
    page,
    async open(url) {
      await page.goto(url, { waitUntil: "load" });
    },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    type: (text) => page.type("#input", text),
    // Keys to whatever has the focus, as a learner types them.
    keys: (text) => page.keyboard.type(text),
    async press(keys) {
      const parts = keys.split("+");
      const key = parts.pop();
      for (const modifier of parts) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
    },
    click: (selector) => page.click(selector),
    async viewport(width, height) {
      await page.setViewport({ width, height });
      return [width, height];
    },
    // As the browser's buttons do; goBack() would wait for a navigation
    // that a step within the page does not make in every engine.
    back: () => page.evaluate(() => history.back()),
    forward: () => page.evaluate(() => history.forward()),
    async close() {
      await browser.close();
      screen?.kill();
    },
  };
}

// WebKitGTK's browser, where Debian puts it for this machine's processor.
function findWebKitBrowser() {
  for (const triplet of readdirSync("/usr/lib")) {
    const browser = `/usr/lib/${triplet}/webkit2gtk-4.1/MiniBrowser`;
    if (existsSync(browser)) return browser;
  }
  throw new Error("no WebKitGTK MiniBrowser (Debian: webkit2gtk-driver)");
}

// A child process, and the first line it writes.
function start(command, args) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "ignore"] });
  const firstLine = new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.split("\n")[0]);
    });
    child.on("exit", (code) => reject(new Error(`${command} ended (${code}): ${text}`)));
  });
  return { child, firstLine };
}

const freePort = () =>
  new Promise((resolve) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

// MiniBrowser needs a display even when nothing is shown: a virtual one.
async function launchWebKit() {
  const webKitBrowser = findWebKitBrowser();
  const xvfb = await virtualDisplay();
  const { display } = xvfb;
  const port = await freePort();
  const service = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore", env: { ...process.env, DISPLAY: display } });
  let driver;
  for (let attempt = 0; !driver; attempt++) {
    try {
      driver = await new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": { binary: webKitBrowser, args: ["--automation"] },
        })
        .build();
    } catch (e) {
      if (attempt === 50) throw e;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const keyOf = {
    Enter: Key.ENTER,
    Control: Key.CONTROL,
    ArrowLeft: Key.ARROW_LEFT,
    ArrowRight: Key.ARROW_RIGHT,
    Home: Key.HOME,
    End: Key.END,
  };
  const field = () => driver.findElement(By.id("input"));
  return {
    engine: "webkit",
    requests: null,
    async open(url) {
      await driver.get(url);
    },
    // As puppeteer's evaluate: the function's value, awaited in the page.
    async evaluate(fn, ...args) {
      if (typeof fn === "string") fn = `() => (${fn})`; // an expression
      const value = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
           .then((value) => done({ value }), (e) => done({ error: String(e) }));`,
        ...args,
      );
      if ("error" in value) throw new Error(value.error);
      return value.value;
    },
    type: async (text) => field().sendKeys(text),
    keys: (text) => driver.actions().sendKeys(text).perform(),
    // By actions, not Key.chord: WebKit types the chord's closing NULL key
    // into the field as a character.
    async press(keys) {
      const parts = keys.split("+").map((part) => keyOf[part] ?? part);
      const key = parts.pop();
      let actions = driver.actions();
      for (const modifier of parts) actions = actions.keyDown(modifier);
      actions = actions.keyDown(key).keyUp(key);
      for (const modifier of parts.reverse()) actions = actions.keyUp(modifier);
      await actions.perform();
    },
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    // The window's size is set, then mended by what its frame takes. Its
    // toolbar keeps MiniBrowser's window from getting narrower than about
    // 450 CSS pixels: the size it got is returned, as [width, height].
    async viewport(width, height) {
      const window = driver.manage().window();
      await window.setRect({ width, height });
      for (let attempt = 0; attempt < 3; attempt++) {
        const inner = await driver.executeScript("return [innerWidth, innerHeight]");
        if (inner[0] === width && inner[1] === height) break;
        const outer = await window.getRect();
        await window.setRect({ width: outer.width + width - inner[0], height: outer.height + height - inner[1] });
      }
      return driver.executeScript("return [innerWidth, innerHeight]");
    },
    back: () => driver.navigate().back(),
    forward: () => driver.navigate().forward(),
    async close() {
      await driver.quit().catch(() => {});
      service.kill();
      xvfb.kill();
    },
  };
}
