// A Web Worker of web/mline.js: the same module, running the command line for the calls
// that take long (the field solver), so that the page never blocks. The first message gives
// the module's compiled code ({code}); then a message {id, words, outputs} is answered by
// {id, result} (the run's status, standard output and error, and the files named in
// outputs) or {id, failed}.
import {loadModule, runWords} from './mline.js';

let loaded = null;

onmessage = async (event) => {
  if (event.data.code) {
    loaded = loadModule(event.data.code);
    loaded.then(() => postMessage({ready: true}),
                (e) => postMessage({id: 0, failed: `the module did not load: ${e}`}));
    return;
  }
  const {id, words, outputs} = event.data;
  try {
    const result = runWords(await loaded, words, outputs);
    const transfer = [result.stdout.buffer, ...Object.values(result.files).map((b) => b.buffer)];
    postMessage({id, result}, transfer);
  } catch (e) {
    postMessage({id, failed: String(e && e.message ? e.message : e)});
  }
};
