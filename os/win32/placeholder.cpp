// Implementation of the os/ layer for win32: filled in by the os component.
