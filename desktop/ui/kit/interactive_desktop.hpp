#pragma once
// Threads that own windows or move them must sit on the desktop the user sees; a
// process started from a service or a scheduler may begin on another one.

namespace quillmark {

// Makes "Default" the calling thread's desktop when it can be opened. The handle
// stays open for the life of the thread (the system needs it while the thread uses
// the desktop). Does nothing where there are no desktops.
void attach_thread_to_interactive_desktop();

}  // namespace quillmark
