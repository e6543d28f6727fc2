// The program: start-up, the loops, and the way out.
#pragma once

int GameMain(int argc, char** argv);
