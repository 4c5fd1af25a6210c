// DoBenchMark: the two triangle drawing paths measured one after the other,
// each until Escape, with their rates printed after the text display is back.
#pragma once

class G3DSYSTEM;

void DoBenchMark(G3DSYSTEM* system);
