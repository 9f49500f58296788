// The core's command names with their argument names, read from the dispatcher's own
// table (src/core/command_table.cpp), so that a fake host refuses exactly what the core
// would not know. Node only.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

export type CommandTable = Record<string, string[]>;

const tablePath = path.join('src', 'core', 'command_table.cpp');

// The repository holding the current folder (the tests run from the page's folder).
function tableSource(): string {
  for (let folder = process.cwd(); ; folder = path.dirname(folder)) {
    if (existsSync(path.join(folder, tablePath))) return path.join(folder, tablePath);
    if (path.dirname(folder) === folder) throw new Error(`${tablePath} not found above ${process.cwd()}`);
  }
}

export function readCommandTable(text: string = readFileSync(tableSource(), 'utf8')): CommandTable {
  // Argument lists: `constexpr std::array NAME{ArgSpec{"arg", kind}, ...};`; an empty name
  // is a value the dispatcher lends (application, state, window), not a page argument.
  const lists = new Map<string, string[]>();
  for (const match of text.matchAll(/constexpr std::array(?:<[^>]*>)? (\w+)\{([^;]*)\};/g)) {
    const names = [...(match[2] ?? '').matchAll(/ArgSpec\{"([^"]*)"/g)].map((arg) => arg[1] ?? '').filter((name) => name !== '');
    lists.set(match[1] ?? '', names);
  }
  const table: CommandTable = {};
  for (const match of text.matchAll(/\{"(\w+)", (\w+), [MT], (?:true|false)\}/g)) {
    const args = lists.get(match[2] ?? '');
    if (args === undefined) throw new Error(`command_table.cpp: no argument list ${match[2] ?? ''}`);
    table[match[1] ?? ''] = args;
  }
  return table;
}
