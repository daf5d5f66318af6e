// Placeholder until the engine spine lands.
int _rwCorePlaceholder(void) { return 0; }
