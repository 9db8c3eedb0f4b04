// The program's entry point and its start-up sequence.
#pragma once

// Runs the whole program; never returns: the run ends inside ExitWithCode.
void Main();
// Break check off, attribute saved, text display found, cursor hidden, random generator
// seeded, graphics started.
void StartUp();
