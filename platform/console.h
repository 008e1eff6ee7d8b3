/*
 * console.h - what the doorlock program's front end (doorlock_cli.cpp) asks
 * of the console backend it is linked with (posix_terminal.cpp, win32.cpp).
 */
#ifndef DOORLOCK_CONSOLE_H
#define DOORLOCK_CONSOLE_H

/* The system's main loop: KVRNMain's main, renamed, as the front end has its own. */
int doorlockMain();

/* Non-zero when the backend can record a session (--record). */
int consoleCanRecord();

/*
 * Records the session into the file at path, created or emptied now; call
 * before consoleSetUp. Returns 0, or the errno value of the failure.
 */
int consoleRecordTo(const char *path);

/* Takes over the console for the session (keys, modes, signals); once, after the command line is accepted. */
void consoleSetUp();

#endif
