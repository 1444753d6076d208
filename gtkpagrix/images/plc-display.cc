#include "pagrix-plc.h"
void _PLC_IMG_Transfer(PLC *plc) { plc->status = PLC_ABORT; }
void _PLC_IMG_Finalize(PLC *) {}
