// The web benchmark's cases: the words after "mline", the same for the page and the native
// runs. A field solve of a microstrip with its losses, and of a pair under solder mask; and
// a closed-form row, which is mostly the command line's own work (its options and checks).
export const cases = {
  closed_form: ['analyze', '--line', 'microstrip', '--er', '4.4', '--h', '1.6mm', '--w', '3mm',
    '--t', '35um', '--f', '1GHz', '--tand', '0.02', '--metal', 'copper', '--format', 'json'],
  microstrip: ['analyze', '--line', 'microstrip', '--er', '4.4', '--h', '1.6mm', '--w', '3mm',
    '--t', '35um', '--f', '1GHz', '--tand', '0.02', '--metal', 'copper', '--solver', 'field',
    '--format', 'json'],
  masked_pair: ['analyze', '--line', 'coupled-microstrip', '--er', '4.4', '--h', '0.2mm',
    '--w', '0.15mm', '--s', '0.2mm', '--t', '35um', '--f', '5GHz', '--tand', '0.02',
    '--metal', 'copper', '--mask-t', '20um', '--solver', 'field', '--format', 'json'],
};
