// Exchange rates: not built yet. The shell asks for a background load after
// start; until the rates module lands there is nothing to load.
export async function load() { return null; }
