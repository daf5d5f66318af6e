// The program's one flight table; see FlightPath.h.
#include "FlightPath.h"

CFlightPath gc_FlightPath;
