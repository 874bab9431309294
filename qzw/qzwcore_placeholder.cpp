// Keeps the core library non-empty until its subsystems land.
