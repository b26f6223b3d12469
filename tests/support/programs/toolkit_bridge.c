// Stands in for GTK's accessibility bridge: only its name matters, by which a process finds it loaded.
int toolkit_bridge_stand_in(void);

int toolkit_bridge_stand_in(void) { return 0; }
