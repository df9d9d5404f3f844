// Implementation of the os/ layer for posix: filled in by the os component.
