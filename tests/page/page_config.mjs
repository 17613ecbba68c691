// Where the page tests find what they use; set by tests/page/CMakeLists.txt.
import { existsSync } from 'node:fs';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must be set (tests/page/CMakeLists.txt sets it)`);
  return value;
}

export const config = {
  chromium: process.env.LUMOQ_CHROMIUM || '/usr/bin/chromium',
  pagePath: required('LUMOQ_PAGE'),
  wasmPath: required('LUMOQ_WASM_MODULE'),
  fontsDir: required('LUMOQ_FONTS_DIR'),
  policyTool: required('LUMOQ_PAGE_POLICY'),
  inspectTool: required('LUMOQ_INSPECT'),
  shotsDir: process.env.LUMOQ_PAGE_SHOTS || '',
};

// Without Chromium the suites skip with this message instead of failing.
export const skipReason = existsSync(config.chromium)
  ? false
  : `page tests skipped: ${config.chromium} is missing (scripts/install-deps installs chromium)`;
