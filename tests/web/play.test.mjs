// The web build played in chromium at a phone's size with touch: the splash gives way to the
// menu, Play leads to level selection, flight 1 is played with a finger (the stick to the
// passenger, the galley, the serving point, the juice dragged onto the passenger), the flight
// is won, and the unlocked flight 2 is still open after a reload. Waits on the game's own trace
// (the page's ?trace), never on fixed sleeps.
//
//   cd tests/web && npm ci && node --test        (after scripts/build.sh web)
// AISLE_WEB_DIR (default build/web) is the page; CHROMIUM the browser (default: chromium on
// PATH); AISLE_WEB_SHOTS a folder to save the phone-sized screenshots in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(process.env.AISLE_WEB_DIR || path.join(here, '../../build/web'));
const shots = process.env.AISLE_WEB_SHOTS ? path.resolve(process.env.AISLE_WEB_SHOTS) : null;
const phone = { width: 844, height: 390 };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* try the next */ }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
}

let server, browser, context, page, cdp, profile;
const consoleLines = [];
const dialogs = [];
const figures = {};

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, 'index.html')),
    `no ${pageDir}/index.html: run scripts/build.sh web`);
  server = await serve(pageDir);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'aisle-chromium-'));
  // A closed network: nothing in the background may try to reach out.
  const args = ['--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'];
  context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args,
    viewport: phone, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  browser = context;
  page = context.pages()[0] || await context.newPage();
  page.on('console', (m) => {
    consoleLines.push(m.text());
    if (m.type() === 'error' || m.type() === 'warning') console.log('page:', m.text());
  });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  // A person asked whether to leave a page still storing progress says yes; the question is kept.
  page.on('dialog', (d) => {
    dialogs.push(d.type());
    if (d.type() === 'beforeunload') d.accept(); else d.dismiss();
  });
  // How long the game's own work takes in each animation frame, by the browser's clock.
  await context.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.frameWorkMs = [];
    window.plainAnimationFrame = raf;
    window.requestAnimationFrame = (cb) => raf((t) => {
      const t0 = performance.now();
      cb(t);
      window.frameWorkMs.push(performance.now() - t0);
    });
  });
  // Headless chromium plays sound untouched. A phone's browser starts a page's sound only in
  // answer to the player: within a few seconds of the end of a touch (or a click, a key), never
  // at a touch's start. The page's sound keeps that rule here.
  await context.addInitScript(() => {
    let answered = -Infinity;
    const answer = () => { answered = performance.now(); };
    window.addEventListener('touchend', answer, true);
    window.addEventListener('mousedown', answer, true);
    window.addEventListener('keydown', (e) => { if (e.key !== 'Escape') answer(); }, true);
    window.addEventListener('pointerup', (e) => { if (e.pointerType !== 'mouse') answer(); }, true);
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        super.suspend();
      }
      resume() {
        return performance.now() - answered < 5000 ? super.resume() : Promise.resolve();
      }
    };
  });
  cdp = await context.newCDPSession(page);
});

after(async () => {
  if (context) await context.close();
  if (server) await server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  if (Object.keys(figures).length) console.log('figures:', JSON.stringify(figures));
});

// --- what the page tells ------------------------------------------------------------------

// Waits until a trace event matching `want` (a subset of its fields) has been heard, counting
// only those after the first `from` events; returns it with its place.
async function traced(want, { from = 0, timeout = 60000 } = {}) {
  const handle = await page.waitForFunction(([w, f]) => {
    const t = window.aisle ? window.aisle.trace : [];
    for (let i = f; i < t.length; ++i)
      if (Object.entries(w).every(([k, v]) => t[i][k] === v)) return { at: i, event: t[i] };
    return null;
  }, [want, from], { timeout, polling: 50 }).catch(async (e) => {
    const tail = await page.evaluate(() => (window.aisle ? window.aisle.trace.slice(-15) : []));
    throw new Error(`no ${JSON.stringify(want)} in the trace: ${e.message}\n` +
      tail.map((l) => '  ' + JSON.stringify(l)).join('\n'));
  });
  return handle.jsonValue();
}
const heard = () => page.evaluate(() => window.aisle.trace.length);
const where = (selector) => page.evaluate((s) => window.aisle.where(s), selector);

async function shown(selector, timeout = 30000) {
  const box = await page.waitForFunction((s) => window.aisle && window.aisle.where(s), selector,
    { timeout, polling: 50 }).catch(() => null);
  assert.ok(box, `${selector} is not shown`);
  return box.jsonValue();
}

async function shot(name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `web-${name}.png`) });
}

// Overwrites a file where the browser keeps it (the page's IndexedDB), as spoilt storage would;
// the running page's own copy in memory is left as it was.
async function spoilStored(file, words) {
  await page.evaluate(([key, text]) => new Promise((done, fail) => {
    const open = indexedDB.open('/saves');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('FILE_DATA', 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      const got = files.get(key);
      got.onsuccess = () => {
        if (!got.result) return fail(new Error(`${key} is not stored`));
        files.put({ ...got.result, timestamp: new Date(), contents: new TextEncoder().encode(text) }, key);
      };
      tx.oncomplete = () => { db.close(); done(); };
      tx.onerror = () => fail(tx.error);
    };
  }), [file, words]);
}

// --- a finger --------------------------------------------------------------------------------

const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
const centre = (b) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
const finger = (p, id = 0) => [{ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }];
const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

async function tap(selector) {
  const at = centre(await shown(selector));
  await touch('touchStart', finger(at));
  await frame();
  await touch('touchEnd', []);
  await frame();
}

// Drags one finger from one element to another in small moves, a frame each.
async function drag(fromSelector, toSelector) {
  const a = centre(await shown(fromSelector)), b = centre(await shown(toSelector));
  await touch('touchStart', finger(a));
  await frame();
  const steps = 12;
  for (let i = 1; i <= steps; ++i) {
    await touch('touchMove', finger({ x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps }));
    await frame();
  }
  await touch('touchEnd', []);
  await frame();
}

// Holds the stick with one finger and steers, as the game says, until `arrived` is heard.
async function walkTo(target, arrived, timeout = 90000) {
  const stick = await shown('GamePlay/HUD/Stick');
  const c = centre(stick), radius = stick.width / 2;
  const mark = await heard();
  const until = Date.now() + timeout;
  let missingSince = 0;
  await touch('touchStart', finger(c));
  try {
    for (;;) {
      const done = await page.evaluate(([w, f]) => {
        const t = window.aisle.trace;
        for (let i = f; i < t.length; ++i)
          if (Object.entries(w).every(([k, v]) => t[i][k] === v)) return true;
        return false;
      }, [arrived, mark]);
      if (done) return;
      assert.ok(Date.now() < until, `walking to ${target}: no ${JSON.stringify(arrived)} within ${timeout} ms`);
      const s = await page.evaluate((t) => window.aisle.steer(t), target);
      if (!s) {
        // A frame on a busy machine may come between the game's word and what it shows.
        if (!missingSince) missingSince = Date.now();
        const scene = await page.evaluate(() =>
          window.aisle.trace.filter((e) => e.ev === 'scene').map((e) => e.name).pop());
        assert.ok(Date.now() - missingSince < 5000,
          `${target} or the player is not there (scene ${scene})`);
        await frame();
        continue;
      }
      missingSince = 0;
      // The game counts up from the bottom; the page down from the top.
      await touch('touchMove', finger({ x: c.x + s.x * radius * 0.95, y: c.y - s.y * radius * 0.95 }));
      await frame();
    }
  } finally {
    await touch('touchEnd', []);
  }
}

// Play, then level selection once it has shown the flights the store unlocks: the scene comes
// a frame before its locks are set.
async function toLevelSelection() {
  const mark = await heard();
  await tap('MainMenu/Canvas/Play');
  await traced({ ev: 'scene', name: 'LevelSelection' }, { from: mark });
  await traced({ ev: 'log', line: 'ssssssssssssssssss' }, { from: mark });
}

// --- the game --------------------------------------------------------------------------------

test('the page fits a phone held sideways, sharp and letterboxed', async () => {
  const start = Date.now();
  await page.goto(`${server.url}/index.html?trace`);
  await traced({ ev: 'scene', name: 'Splash' }, { timeout: 20000 });
  figures.splashMs = Date.now() - start;
  await shot('splash');
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, pw: c.width, ph: c.height,
             loading: getComputedStyle(document.getElementById('loading')).display,
             rotate: getComputedStyle(document.getElementById('rotate')).display };
  });
  // 390 high holds 693 wide at 16:9: bars left and right, the box in the middle.
  assert.equal(Math.round(box.h), phone.height);
  assert.ok(Math.abs(box.w - phone.height * 16 / 9) <= 1, `canvas ${box.w} wide`);
  assert.ok(Math.abs(box.x - (phone.width - box.w) / 2) <= 1);
  assert.equal(box.y, 0);
  // Drawn at the device's pixels, not stretched from CSS pixels.
  assert.ok(Math.abs(box.pw - box.w * 3) <= 3 && Math.abs(box.ph - box.h * 3) <= 3,
    `drawing buffer ${box.pw}x${box.ph} for a ${box.w}x${box.h} box`);
  assert.equal(box.loading, 'none');
  assert.equal(box.rotate, 'none');

  // The page's loading screen stood in for the splash's time: it is on screen only a moment.
  const menu = await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 30000 });
  figures.mainMenuMs = Date.now() - start;
  assert.ok(menu.event.t < 1, `the splash held for ${menu.event.t} s of game time`);
  figures.loadedMs = Math.round(await page.evaluate(() => window.aisle.loadedMs));
  await shot('mainmenu');
});

test('held upright, the page asks to be turned', async () => {
  await page.setViewportSize({ width: phone.height, height: phone.width });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display), 'flex');
  await shot('portrait');
  await page.setViewportSize(phone);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display), 'none');
  // The page and SDL both hear the resize, and the drawing buffer follows.
  await page.waitForFunction(([w, h]) => {
    const c = document.getElementById('canvas');
    return Math.abs(c.getBoundingClientRect().width - w) <= 1 && Math.abs(c.width - 3 * w) <= 3 &&
      Math.abs(c.height - 3 * h) <= 3;
  }, [phone.height * 16 / 9, phone.height], { timeout: 5000 });
});

test('sound starts with the first touch', async () => {
  // The game has opened its sound, and the browser holds it until the player touches the page.
  await page.waitForFunction(() => window.aisle.sound() !== null, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.aisle.sound()), 'suspended');
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y };
  });
  // A touch on the title, where there is no button.
  await touch('touchStart', finger({ x: box.x + 30, y: box.y + 30 }));
  await frame();
  await touch('touchEnd', []);
  await page.waitForFunction(() => window.aisle.sound() === 'running', null, { timeout: 10000 })
    .catch(async () => assert.fail(`the sound is ${await page.evaluate(() => window.aisle.sound())} after a touch`));
});

test('each link of the menu opens its https page in a new tab, cut off from the game', async () => {
  // The pages themselves are not fetched: the test's network is closed.
  await context.route(/^https:\/\//, (route) => route.fulfill({ contentType: 'text/html', body: '<p>a page</p>' }));
  const links = [
    { open: [], button: 'MainMenu/Canvas/RateUs' },
    { open: [], button: 'MainMenu/Canvas/MoreGames' },
    { open: ['MainMenu/Canvas/OptionsButton'], button: 'MainMenu/Canvas/PopUp/Box/Game1',
      close: 'MainMenu/Canvas/PopUp/Box/Back' },
    { open: ['MainMenu/Canvas/OptionsButton'], button: 'MainMenu/Canvas/PopUp/Box/Game2',
      close: 'MainMenu/Canvas/PopUp/Box/Back' },
    { open: ['MainMenu/Canvas/PrivacyButton'], button: 'MainMenu/Canvas/PrivacyPanel/Box/ReadPolicy',
      close: 'MainMenu/Canvas/PrivacyPanel/Box/Accept' },
  ];
  const seen = new Set();
  for (const link of links) {
    for (const step of link.open) await tap(step);
    const mark = await heard();
    const [tab] = await Promise.all([context.waitForEvent('page', { timeout: 30000 }), tap(link.button)]);
    const opened = await traced({ ev: 'url' }, { from: mark });
    assert.equal(opened.event.opened, true, JSON.stringify(opened.event));
    assert.match(opened.event.url, /^https:\/\/[^/]/, link.button);
    await tab.waitForLoadState();
    assert.equal(tab.url(), opened.event.url, `${link.button} opened another address`);
    assert.equal(await tab.evaluate(() => window.opener), null, `${link.button}: the page can reach the game`);
    seen.add(opened.event.url);
    await tab.close();
    await page.bringToFront();
    if (link.close) await tap(link.close);
  }
  assert.ok(seen.size >= 4, `the links share addresses: ${[...seen].join(' ')}`);
  await context.unroute(/^https:\/\//);
});

test('flight 1 played with a finger, and its unlock survives a reload', async () => {
  await toLevelSelection();
  await shot('levelselection');
  await tap('LevelSelection/Canvas/Level1');
  await traced({ ev: 'scene', name: 'GamePlay' });
  await shown('GamePlay/HUD/Stick', 10000);

  const demand = 'GamePlay/Level1/Canvas/Demand';
  await walkTo('tag:Passanger', { ev: 'text', path: demand, text: 'Passanger : I want some juice' });
  await shot('demand');
  await traced({ ev: 'text', path: demand, text: '' });
  await walkTo('tag:pickfood', { ev: 'contact', b: 'GamePlay/Level1/Cabin/PickFood' });
  await walkTo('tag:servelvl1', { ev: 'active', path: 'GamePlay/Level1/Canvas/ServePanel', value: true });
  await shot('servepanel');
  const mark = await heard();
  await drag('GamePlay/Level1/Canvas/ServePanel/Juice', 'GamePlay/Level1/Canvas/ServePanel/Passenger');
  await traced({ ev: 'setting', key: 'lev2', value: 2 }, { from: mark, timeout: 20000 });
  await traced({ ev: 'scene', name: 'GameComplete' }, { from: mark, timeout: 20000 });
  await shown('GameComplete/Canvas/NextFlight');
  await shot('gamecomplete');

  // Frame time over two seconds of the result screen: the period of the animation frames and
  // the game's own work in each.
  Object.assign(figures, await page.evaluate(() => new Promise((done) => {
    const times = [];
    const from = window.frameWorkMs.length;
    const step = (t) => {
      times.push(t);
      if (times.length < 121) { window.plainAnimationFrame(step); return; }
      const work = window.frameWorkMs.slice(from).sort((a, b) => a - b);
      done({ framePeriodMs: Math.round((times[120] - times[0]) / 120 * 100) / 100,
             frameWorkMedianMs: Math.round(work[work.length >> 1] * 100) / 100,
             frameWorkP95Ms: Math.round(work[Math.floor(work.length * 0.95)] * 100) / 100 });
    };
    window.plainAnimationFrame(step);
  })));

  // The store is in IndexedDB: once the page says the copy is done, a reload starts from it.
  await page.waitForFunction(() => Module.saves && !Module.saves.busy, null, { timeout: 10000 });
  await page.reload();
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
  await toLevelSelection();
  await shown('LevelSelection/Canvas/Level2');
  assert.equal(await where('LevelSelection/Canvas/Lock2'), null, 'flight 2 is locked again after the reload');
  assert.ok(await where('LevelSelection/Canvas/Lock3'), 'flight 3 should still be locked');
});

test('a reload while progress is still on its way to the browser\'s storage asks first', async () => {
  // The copy after a change takes a moment; stand in one that is still running.
  await page.evaluate(() => {
    Module.saves = Module.saves || { busy: false, again: false };
    Module.saves.busy = true;
  });
  const asked = dialogs.length;
  await page.reload();
  assert.deepEqual(dialogs.slice(asked), ['beforeunload']);
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
  // Once stored, a reload goes without a question.
  await page.waitForFunction(() => !Module.saves || !Module.saves.busy, null, { timeout: 10000 });
  await page.reload();
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
  assert.deepEqual(dialogs.slice(asked), ['beforeunload']);
});

test('a store spoilt in the browser\'s storage is restored from its backup, the unlock kept', async () => {
  // Nothing has been written since the reload above: the browser holds what that start left.
  await spoilStored('/saves/settings.db', 'this is no SQLite file, only words where pages were');
  let mark = consoleLines.length;
  await page.reload();
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
  const said = consoleLines.slice(mark).filter((l) => /damaged/.test(l));
  assert.equal(said.length, 1, `the store should say once that it was damaged:\n${consoleLines.slice(mark).join('\n')}`);
  assert.match(said[0], /restored the settings from the backup/);
  const files = await page.evaluate(() => FS.readdir('/saves'));
  assert.ok(files.some((n) => /^settings\.db\.damaged-\d{8}-\d{6}$/.test(n)),
    `the damaged file is kept aside: ${files.join(' ')}`);
  await toLevelSelection();
  await shown('LevelSelection/Canvas/Level2');
  assert.equal(await where('LevelSelection/Canvas/Lock2'), null,
    'flight 2, won before the store was spoilt, is locked again after the restore');

  // The restore reached the browser's storage too: the next start finds a sound store.
  await page.waitForFunction(() => Module.saves && !Module.saves.busy, null, { timeout: 10000 });
  mark = consoleLines.length;
  await page.reload();
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
  assert.deepEqual(consoleLines.slice(mark).filter((l) => /damaged|restored/.test(l)), []);
  await toLevelSelection();
});

test('the page going to the background, and the back gesture, pause the flight', async () => {
  await tap('LevelSelection/Canvas/Level1');
  await traced({ ev: 'scene', name: 'GamePlay' });
  await shown('GamePlay/HUD/Stick', 10000);
  const pause = 'GamePlay/PauseCanvas/PauseScreen';

  let mark = await heard();
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await traced({ ev: 'focus', paused: true }, { from: mark });
  await page.evaluate(() => {
    delete document.visibilityState;
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await traced({ ev: 'focus', paused: false }, { from: mark });
  await shown(pause);  // coming back leaves the pause screen up
  await shot('paused');
  await tap(`${pause}/Box/Resume`);
  await traced({ ev: 'active', path: pause, value: false });

  mark = await heard();
  await page.goBack();
  await traced({ ev: 'active', path: pause, value: true }, { from: mark });
  assert.ok(page.url().includes('index.html'), `the back gesture left the page for ${page.url()}`);
});

test('Exit ends the game where a page cannot close its tab, and a tap plays again', async () => {
  await page.reload();
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
  await tap('MainMenu/Canvas/ExitButton');
  await tap('MainMenu/Canvas/ExitPanel/Box/Yes');
  await traced({ ev: 'quit' });
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'flex',
    null, { timeout: 10000 });
  assert.equal(await page.textContent('#status'), 'The game has closed. Tap to play again');
  await shot('closed');
  await Promise.all([page.waitForEvent('load', { timeout: 30000 }), (async () => {
    await touch('touchStart', finger({ x: phone.width / 2, y: phone.height / 2 }));
    await touch('touchEnd', []);
  })()]);
  await traced({ ev: 'scene', name: 'MainMenu' }, { timeout: 60000 });
});
