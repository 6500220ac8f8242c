/* The primitive crypto library: every family's interface. */
#ifndef KVO_VTQ_H
#define KVO_VTQ_H

#include "kvo_VTQ_Blkc.h"
#include "kvo_VTQ_Cal.h"
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Cvc.h"
#include "kvo_VTQ_Drbg.h"
#include "kvo_VTQ_Hash.h"
#include "kvo_VTQ_Mac.h"
#include "kvo_VTQ_Nae.h"
#include "kvo_VTQ_Pkc.h"
#include "kvo_VTQ_Sig.h"

#endif
