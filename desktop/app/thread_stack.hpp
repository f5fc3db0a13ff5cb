#pragma once
// Under Wine about a megabyte of every thread's stack is written as the thread starts,
// and those pages stay in the process's working set for as long as the thread lives:
// with six threads that is a sixth of the idle footprint. Pages below the frame that
// runs hold nothing a thread needs (the x64 calling convention keeps no red zone), so
// each thread gives them back once, as it starts. On Windows a new stack has only its
// first pages committed, and the call finds nothing to give.
namespace quillmark {

// Gives back the stack pages of the calling thread below its current frame.
void release_stack_below_current_frame();

}  // namespace quillmark
