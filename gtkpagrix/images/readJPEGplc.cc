#include "pagrix-plc.h"
void _PLC_JPEG_Init(PLC *plc) { plc->status = PLC_ABORT; }
void _PLC_JPEG_ScanlineProc(PLC *plc) { plc->status = PLC_ABORT; }
void _PLC_JPEG_FinalPass(PLC *plc) { plc->status = PLC_ABORT; }
void _PLC_JPEG_Destructor(PLC *) {}
