// Temporary: lets the tree link until Power, Pause and the display land.
#include "instrument/thermo_window.h"

void TThermo::AMClick() {}
void TThermo::PauseClick() {}
void TThermo::WMAffMesTd(WPARAM, LPARAM) {}
LRESULT TThermo::OnRunMessage(UINT, WPARAM, LPARAM) { return 0; }
void TThermo::ShowIdleButtons() {}
