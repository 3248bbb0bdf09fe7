// Installed by the tests before any script of the page runs: the browser's
// clock, its animation frames, the wake lock and WebGL's copy into a texture,
// as the page finds them, each replaced or wrapped so the test can drive the
// time and see what the page did. The page knows nothing of it.
//
// The clock: performance.now() advances one microsecond at every call, so no
// loop that polls it can stall, and a whole frame interval when the test
// releases the animation frames it holds ("held"); in "running" the real
// animation frames release them as they come, each still a fixed interval of
// the stepped clock; "flat out" releases each as soon as the page asks.
// With `vsyncOrigin` set (a display's refresh grid), a released frame moves
// the clock instead to the display's next refresh, vsyncOrigin plus a whole
// number of intervals, as a display of that rate resolves a frame the page
// asked for at its next refresh, however long the page took since the last.
// With __introTestOptions.realClock set before, the clock and the frames are
// the browser's own, and the rest only watches.
(() => {
  if (window.__introTestProbe)
    return;
  const stepped = !(window.__introTestOptions && window.__introTestOptions.realClock);
  const realAnimationFrame = window.requestAnimationFrame.bind(window);
  const realNow = performance.now.bind(performance);
  const probe = {
    now: 10000.25,       // ms; set by the test before it starts the presentation
    step: 1000 / 60,     // ms the clock advances at each released frame
    vsyncOrigin: null,   // ms of the display's refresh 0, or null: no grid
    vsync: 0,            // the display's last refresh, counted from vsyncOrigin
    calls: 0,            // performance.now() calls
    mode: "held",
    held: [],            // [id, callback] waiting for the next animation frame
    frameRequests: 0,    // requestAnimationFrame calls
    releasedFrames: 0,
    copies: 0,           // copyTexImage2D calls: one a frame in the capture pass
    copyTimes: [],       // the browser's own clock at each, in ms, the last thousands
    copyClocks: [],      // the stepped clock at each, in ms, the last thousands
    alerts: 0,           // message boxes (role=alertdialog) put on the page
    wakeLocks: [],       // {type, state: "asked" | "taken" | "refused" | "released", ...}
    errors: [],
  };
  let nextId = 1;

  if (stepped) {
    performance.now = function now() {
      probe.calls += 1;
      probe.now += 0.001;
      return probe.now;
    };
    window.requestAnimationFrame = function requestAnimationFrame(callback) {
      const id = nextId++;
      probe.frameRequests += 1;
      probe.held.push([id, callback]);
      if (probe.mode === "flat out")
        probe.channel.port2.postMessage(0);
      return id;
    };
    window.cancelAnimationFrame = function cancelAnimationFrame(id) {
      probe.held = probe.held.filter((entry) => entry[0] !== id);
    };
  }

  // One animation frame: the clock moves on an interval and every callback
  // waiting for it is called, as the browser does.
  probe.releaseFrame = () => {
    if (probe.vsyncOrigin === null) {
      probe.now += probe.step;
    } else {
      // The refresh after the clock's reading; at least the next one, so
      // rounding never hands out the same refresh twice.
      const passed = Math.floor((probe.now - probe.vsyncOrigin) / probe.step);
      probe.vsync = Math.max(probe.vsync + 1, passed + 1);
      probe.now = Math.max(probe.now, probe.vsyncOrigin + probe.vsync * probe.step);
    }
    probe.releasedFrames += 1;
    const callbacks = probe.held;
    probe.held = [];
    for (const [, callback] of callbacks) {
      try {
        callback(probe.now);
      } catch (error) {
        probe.errors.push(String(error && error.stack || error));
      }
    }
    return callbacks.length;
  };

  // Releases `count` frames, each once the page asks for one, and resolves
  // with how many it released once the page asked for the next, or once
  // `limit` ms of the real clock have passed.
  probe.releaseFrames = async (count, limit) => {
    return probe.releaseFramesWhile((released) => released < count, limit);
  };

  // Releases frames as releaseFrames does while `more(released)` holds.
  probe.releaseFramesWhile = async (more, limit) => {
    const end = Date.now() + limit;
    const asked = async () => {
      while (probe.held.length === 0) {
        if (Date.now() > end)
          return false;
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      return true;
    };
    let released = 0;
    while (more(released) && await asked()) {
      probe.releaseFrame();
      released += 1;
    }
    await asked();
    return released;
  };

  function runFrames() {
    if (probe.mode !== "running")
      return;
    probe.releaseFrame();
    realAnimationFrame(runFrames);
  }
  probe.run = () => {
    if (probe.mode === "running")
      return;
    probe.mode = "running";
    realAnimationFrame(runFrames);
  };
  // Each frame released as soon as the page asks for it, in a task of its
  // own: the program draws as fast as it can, its clock still stepped.
  probe.channel = new MessageChannel();
  probe.channel.port1.onmessage = () => {
    if (probe.mode === "flat out" && probe.held.length)
      probe.releaseFrame();
  };
  probe.runFlatOut = () => {
    probe.mode = "flat out";
    if (probe.held.length)
      probe.channel.port2.postMessage(0);
  };
  probe.hold = () => {
    probe.mode = "held";
  };

  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!type)
      continue;
    const copy = type.prototype.copyTexImage2D;
    type.prototype.copyTexImage2D = function copyTexImage2D(...args) {
      probe.copies += 1;
      probe.copyTimes.push(realNow());
      probe.copyClocks.push(probe.now);
      if (probe.copyTimes.length > 4096) {
        probe.copyTimes.splice(0, 2048);
        probe.copyClocks.splice(0, 2048);
      }
      return copy.apply(this, args);
    };
  }

  if (navigator.wakeLock && navigator.wakeLock.request) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = function (type) {
      const record = {type: String(type), state: "asked", askedAt: probe.copies};
      probe.wakeLocks.push(record);
      return request(type).then(
          (sentinel) => {
            record.state = sentinel.released ? "released" : "taken";
            sentinel.addEventListener("release", () => {
              record.state = "released";
              record.releasedAt = probe.copies;
            });
            return sentinel;
          },
          (error) => {
            record.state = "refused";
            record.error = String(error);
            throw error;
          });
    };
  }

  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.nodeType !== Node.ELEMENT_NODE)
          continue;
        if (node.matches("[role=alertdialog]"))
          probe.alerts += 1;
        probe.alerts += node.querySelectorAll("[role=alertdialog]").length;
      }
    }
  }).observe(document, {childList: true, subtree: true});

  Object.defineProperty(window, "__introTestProbe", {value: probe, enumerable: false});
})();
