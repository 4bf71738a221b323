// A whole ziz_ori session as the suite's front end runs it: load, wait for the worker's
// acknowledgement, list the devices, set and synchronise effects, collect the results
// and shut down.
const m = require(process.env.ZIZ_ORI);
const sleep = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

const status = {};
let polls = 0;
while (!m.Check_Init_Ack(status)) { polls++; sleep(10); }
console.log(`acknowledged after ${polls} polls: ${status.ENE_error_code}, ` +
            `${status.Devices.length} device(s), up to ${status.max_inflight_count} requests in flight`);
status.Devices.forEach((d, i) => {
  console.log(`device ${i}: ${d.name} (${d.typestr}, model ${d.model}, firmware ${d.fw_info})`);
  console.log(`  layout: ${d.layout.ledCount} LEDs, ${d.layout.width} x ${d.layout.height}: ${d.layout.ledNames.join(', ')}`);
  for (const e of d.effects)
    console.log(`  effect ${e.id} ${e.name}: synchronised ${e.synchronized}, speed ${e.speed_supported} ` +
                `(default ${e.default_speed} of ${e.max_speed}), direction ${e.direction_supported}`);
  console.log('  memory module (SMBIOS):', d.SMBIOS ? JSON.stringify(d.SMBIOS) : 'none');
});

const leds = status.Devices[0].layout.ledCount;
const red = new Uint32Array(leds).fill(0xff0000);
const debug = status.Devices.length;  // the debug device answers with the command number
const posted = [
  ['SetEffect Static red', m.SetEffect(0, { effectId: 1, colors: red })],
  ['SetEffectOptSpeed Breathing', m.SetEffectOptSpeed(0, { effectId: 2, colors: red, speed: 1, direction: 0 })],
  ['Synchronize Rainbow', m.Synchronize(0, { effectId: 9, speed: 0, shift: 30 })],
  ['SetEffectOptDiscrete LED 3', m.SetEffectOptDiscrete(0, { effectId: 1, colors: red, speed: 0, direction: 0, specify_led: 3 })],
  ['SetEffect on the debug device', m.SetEffect(debug, { effectId: 1, colors: red })],
];
m.ResetSync([0]);  // the synchronised effects of device 0 start their cycle now
for (const [what, ok] of posted) console.log(`${what}: ${ok ? 'posted' : 'refused'}`);
try {
  m.SetEffect(0, { effectId: 1.5, colors: red });
} catch (e) {
  console.log(`a bad argument: ${e.constructor.name}: ${e.message}`);
}

const results = [];
while (results.length < 5) { results.push(...m.CheckStatus()); sleep(5); }
console.log('results in posting order:', results.join(', '));
console.log('TriggerShutdown:', m.TriggerShutdown(), '- then SetEffect:', m.SetEffect(0, { effectId: 1, colors: red }));
