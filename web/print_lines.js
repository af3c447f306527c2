// Prepended to the page's script. The runtime's terminal hands what the game
// writes to stdout and stderr (its log, --trace /dev/stdout, --record
// /dev/stderr) to the page a byte at a time, a call each, and decodes each
// line from a plain array: one line cost tens of milliseconds on a slow
// phone. Here a write goes through whole: each line decoded at once and
// printed in one call, as it comes; a line not ended yet waits for the rest.
(function () {
  const decoder = typeof TextDecoder !== 'undefined' ? new TextDecoder('utf-8') : null;
  function text(bytes) {
    // A zero byte would cut the line short: the terminal drops them.
    if (bytes.indexOf(0) >= 0) bytes = bytes.filter((b) => b !== 0);
    return decoder.decode(bytes);
  }
  function wholeLines() {
    if (!decoder || !TTY.default_tty_ops || !TTY.default_tty1_ops) return;
    Module.printsWholeLines = true;  // for the page's tests
    const plain = TTY.stream_ops.write;
    TTY.stream_ops.write = function (stream, buffer, offset, length, pos) {
      const tty = stream.tty;
      const ops = tty && tty.ops;
      const print = ops === TTY.default_tty_ops ? out : ops === TTY.default_tty1_ops ? err : null;
      if (!print) return plain.apply(this, arguments);
      const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
      let start = 0;
      for (let i = bytes.indexOf(10); i >= 0; i = bytes.indexOf(10, start)) {
        let line = bytes.subarray(start, i);
        if (tty.output.length) {  // the start of this line came in an earlier write
          const joined = new Uint8Array(tty.output.length + line.length);
          joined.set(tty.output.map((b) => b & 255));
          joined.set(line, tty.output.length);
          line = joined;
          tty.output = [];
        }
        print(text(line));
        start = i + 1;
      }
      // The terminal's own flush prints what is left in tty.output.
      for (let i = start; i < length; i++) if (bytes[i] !== 0) tty.output.push(bytes[i]);
      if (length) stream.node.timestamp = Date.now();
      return length;
    };
  }
  Module.preRun = [].concat(Module.preRun || [], [wholeLines]);
})();
