// Diagnostics over IP: routing activation. A request stored by the stream
// reader is tested against the testers and activation types, runs the
// authentication and confirmation callbacks (which may answer pending and
// are then polled), checks a source address active on the other connection
// with an alive check there, and is answered with a response code.
#include <cstring>

#include "DoIP_Prv.h"
#include "vecu_ByteOrder.h"

namespace doip {
namespace {

// Not-found mark of ActivationOf, which returns activation indices as uint8, so index 255 can't be
// used for a real activation.
constexpr uint8 kNoActivation = 0xFFu;
// Payload only: 2 bytes tester address, 2 bytes own address, 1 code, 4 zero bytes and 4 OEM bytes
// make 13, so the whole message with its 8 byte header is 21 bytes.
constexpr uint32 kResponseLength = 13u;
// Third return value of the callbacks beside E_OK and E_NOT_OK; it asks for the callback to be
// called again later.
constexpr Std_ReturnType kPending = 0x10u;
constexpr uint8 kOemLength = 4u;

// Response codes.
constexpr uint8 kUnknownSource = 0x00u;
constexpr uint8 kOtherSourceRegistered = 0x02u;
constexpr uint8 kSourceActiveElsewhere = 0x03u;
constexpr uint8 kAuthenticationFailed = 0x04u;
constexpr uint8 kConfirmationRejected = 0x05u;
constexpr uint8 kTypeNotSupported = 0x06u;
constexpr uint8 kActivated = 0x10u;
constexpr uint8 kPendingConfirmation = 0x11u;

enum class Answer : uint8 { kGranted, kPending, kRefused };

// Granted needs both E_OK and allowed set to TRUE. E_OK with allowed left FALSE counts as refused,
// and so does any return value other than kPending.
Answer Call(DoIP_RoutingActivationFct fn, const uint8* request, uint8* response) {
  boolean allowed = FALSE;
  const Std_ReturnType r = fn(&allowed, request, response);
  if (r == E_OK && allowed == TRUE) return Answer::kGranted;
  return r == kPending ? Answer::kPending : Answer::kRefused;
}

// Caps a configured length at the 4 byte OEM area, so 9 becomes 4. RunConfirmation subtracts the
// result from kOemLength and relies on it never being larger.
uint8 Clamp(uint8 length) { return length < kOemLength ? length : kOemLength; }

DoIP_Type_TCPConnection& OtherRecord(const DoIP_Type_TCPConnection& rec) {
  return &rec == &DoIP_TCPConnection[0] ? DoIP_TCPConnection[1] : DoIP_TCPConnection[0];
}

// Moves only the authentication bits of the status. The callback is called while they are none or
// pending; a result of OK or failed is kept, so calling this again is harmless. Without a
// configured function the step counts as passed.
void RunAuthentication(DoIP_Type_RoutingActivation& ra, uint8 raIdx) {
  const uint8 status = ra.routingActivationStatus & DOIP_RA_AUTH_MASK;
  const DoIP_Type_Cfg_RoutingActivationAuthentication& row = Cfg().raAuth[Cfg().ra[raIdx].authenticationIndex];
  uint8 result = status;
  if (row.authenticationFunction == nullptr) {
    result = DOIP_RA_AUTH_OK;
  } else if (status == DOIP_RA_AUTH_NONE || status == DOIP_RA_AUTH_PENDING) {
    const uint8 req = Clamp(row.authenticationReqLength);
    const uint8 res = Clamp(row.authenticationResLength);
    switch (Call(row.authenticationFunction, req != 0u ? ra.routingActivationOemBufferReq : nullptr,
                 res != 0u ? ra.routingActivationOemBufferResp : nullptr)) {
      case Answer::kGranted: result = DOIP_RA_AUTH_OK; break;
      case Answer::kPending: result = DOIP_RA_AUTH_PENDING; break;
      default: result = DOIP_RA_AUTH_FAILED; break;
    }
  }
  ra.routingActivationStatus = static_cast<uint8>((ra.routingActivationStatus & ~DOIP_RA_AUTH_MASK) | result);
}

void RunConfirmation(DoIP_Type_RoutingActivation& ra, uint8 raIdx) {
  // Confirmation waits for a passed authentication. While that is pending the confirmation bits
  // stay as they are, and a later poll gets here again.
  if ((ra.routingActivationStatus & DOIP_RA_AUTH_MASK) != DOIP_RA_AUTH_OK) return;
  const uint8 status = ra.routingActivationStatus & DOIP_RA_CONF_MASK;
  const DoIP_Type_Cfg_RoutingActivationConfirmation& row = Cfg().raConf[Cfg().ra[raIdx].confirmationIndex];
  uint8 result = status;
  if (row.confirmationFunction == nullptr) {
    result = DOIP_RA_CONF_OK;
  } else if (status == DOIP_RA_CONF_NONE || status == DOIP_RA_CONF_PENDING) {
    // The confirmation works on the last bytes of the OEM areas.
    const uint8 req = Clamp(row.confirmationReqLength);
    const uint8 res = Clamp(row.confirmationResLength);
    // With a length of 3 the pointer is moved by 4 - 3 = 1, so the callback sees bytes 1 to 3. A
    // length of 0 passes a null pointer instead of one past the end.
    switch (Call(row.confirmationFunction, req != 0u ? ra.routingActivationOemBufferReq + kOemLength - req : nullptr,
                 res != 0u ? ra.routingActivationOemBufferResp + kOemLength - res : nullptr)) {
      case Answer::kGranted: result = DOIP_RA_CONF_OK; break;
      case Answer::kPending: result = DOIP_RA_CONF_PENDING; break;
      default: result = DOIP_RA_CONF_REJECTED; break;
    }
  }
  ra.routingActivationStatus = static_cast<uint8>((ra.routingActivationStatus & ~DOIP_RA_CONF_MASK) | result);
}

// Builds the answer in the same buffer that held the request, so the activation type and the OEM
// bytes must have been read before this is called. The code at byte 12 is read again by
// RaTxConfirmation.
void PrepareResponse(DoIP_Type_TCPConnection& rec, uint8 code, bool withOem) {
  DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  uint8* b = ra.routingActivationBuffer;
  PutHeader(b, DOIP_PT_ROUTING_ACTIVATION_RES, kResponseLength);
  vecu::WriteBe16(b + 8, ra.routingActivationRequestSA);
  vecu::WriteBe16(b + 10, DOIP_LOGICAL_ADDRESS);
  b[12] = code;
  std::memset(b + 13, 0, 4);
  if (withOem) {
    std::memcpy(b + 17, ra.routingActivationOemBufferResp, kOemLength);
  } else {
    std::memset(b + 17, 0, kOemLength);
  }
  ra.routingActivationState = DOIP_RA_RESPONSE_READY;
  RestartInactivity(rec);
}

// Both flags are cleared first and then set as asked, while the authentication and confirmation
// bits are kept. Address and type are stored only when registering; otherwise the former values
// stay but no longer count, as SaRegistered also checks the flag.
void SetRegistration(DoIP_Type_RoutingActivation& ra, bool registered, bool active, uint16 sa, uint8 type) {
  uint8 s = static_cast<uint8>(ra.routingActivationStatus & ~(DOIP_RA_REGISTERED | DOIP_RA_ACTIVE));
  if (registered) {
    ra.routingActivationSA = sa;
    ra.routingActivationType = type;
    s = static_cast<uint8>(s | DOIP_RA_REGISTERED);
  }
  if (active) s = static_cast<uint8>(s | DOIP_RA_ACTIVE);
  ra.routingActivationStatus = s;
}

// Decides from the status; false while nothing is decided yet.
bool Decide(DoIP_Type_TCPConnection& rec, uint16 sa, uint8 type, bool polling) {
  DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  const uint8 auth = ra.routingActivationStatus & DOIP_RA_AUTH_MASK;
  const uint8 conf = ra.routingActivationStatus & DOIP_RA_CONF_MASK;
  uint8 code;
  // Refusals are tested before success, and authentication before confirmation, so one failed step
  // is enough whatever the other one says.
  if (auth == DOIP_RA_AUTH_FAILED) {
    SetRegistration(ra, true, false, sa, type);
    code = kAuthenticationFailed;
  } else if (conf == DOIP_RA_CONF_REJECTED) {
    SetRegistration(ra, false, false, sa, type);
    code = kConfirmationRejected;
  } else if (auth == DOIP_RA_AUTH_OK && conf == DOIP_RA_CONF_OK) {
    SetRegistration(ra, true, true, sa, type);
    code = kActivated;
  } else if (!polling && (auth == DOIP_RA_AUTH_PENDING || conf == DOIP_RA_CONF_PENDING)) {
    // Registered but not active: the address is taken on this connection, and Poll can find it
    // again, but RoutingValid stays false until both callbacks grant.
    SetRegistration(ra, true, false, sa, type);
    code = kPendingConfirmation;
  } else {
    // While polling, a result that is still pending sends nothing, so the tester gets 0x11 once
    // and then a second response when the outcome is known.
    return false;
  }
  PrepareResponse(rec, code, true);
  return true;
}

// Runs again from the top on each step while the state is waiting for the alive check, so
// everything before that point must be repeatable without side effects.
void HandleRequest(DoIP_Type_TCPConnection& rec) {
  DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  const uint16 sa = ra.routingActivationRequestSA;
  const uint8 type = ra.routingActivationBuffer[10];
  const uint8 tester = TesterOf(sa);
  if (tester >= Cfg().testerSize) {
    PrepareResponse(rec, kUnknownSource, false);
    return;
  }
  const uint8 raIdx = ActivationOf(tester, type);
  if (raIdx == kNoActivation) {
    PrepareResponse(rec, kTypeNotSupported, false);
    return;
  }
  // A connection serves one tester address; a second address on it is refused before its callbacks
  // are run.
  if ((ra.routingActivationStatus & DOIP_RA_REGISTERED) != 0u && ra.routingActivationSA != sa) {
    PrepareResponse(rec, kOtherSourceRegistered, false);
    return;
  }
  DoIP_Type_TCPConnection& other = OtherRecord(rec);
  if (RecordActive(other) && SaRegistered(other, sa)) {
    // The first pass only asks for the alive check and waits. Later passes arrive in the waiting
    // state and look at the outcome below.
    if (ra.routingActivationState == DOIP_RA_REQUEST) {
      RequestAliveCheck(other);
      ra.routingActivationState = DOIP_RA_WAIT_ALIVE_CHECK;
      return;
    }
    // If the other tester didn't answer, its connection closes, the enclosing condition no longer
    // holds and the request goes on. If it did answer, it is still registered there and this
    // request is refused.
    if (AliveCheckRunning(other)) return;
    PrepareResponse(rec, kSourceActiveElsewhere, false);
    return;
  }
  // Another activation type from the same tester drops the registration and the earlier callback
  // results, so both steps start over. With the same type, results already reached are kept.
  if ((ra.routingActivationStatus & DOIP_RA_REGISTERED) != 0u && ra.routingActivationType != type) {
    ra.routingActivationStatus = 0u;
  }
  // The OEM bytes are saved here because the response is written over them. Pending callbacks are
  // also polled with this copy.
  std::memcpy(ra.routingActivationOemBufferReq, ra.routingActivationBuffer + 15, kOemLength);
  std::memset(ra.routingActivationOemBufferResp, 0, kOemLength);
  RunAuthentication(ra, raIdx);
  RunConfirmation(ra, raIdx);
  (void)Decide(rec, sa, type, false);
}

// Works from the registered address and type, since the request buffer now holds the response. The
// state stays polling until Decide prepares an answer.
void Poll(DoIP_Type_TCPConnection& rec) {
  DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  const uint8 raIdx = ActivationOf(TesterOf(ra.routingActivationSA), ra.routingActivationType);
  if (raIdx == kNoActivation) return;
  RunAuthentication(ra, raIdx);
  RunConfirmation(ra, raIdx);
  (void)Decide(rec, ra.routingActivationSA, ra.routingActivationType, true);
}

}  // namespace

// Returns the index of the first match, or testerSize when there is none. Callers must check
// against testerSize before indexing; ActivationOf does so itself.
uint8 TesterOf(uint16 sa) {
  for (uint8 t = 0; t < Cfg().testerSize; ++t) {
    if (Cfg().tester[t].testerSA == sa) return t;
  }
  return Cfg().testerSize;
}

// Looks only through the activations assigned to this tester, so a type that is configured for
// another tester gives kNoActivation. The result is an index into the activation table, not the
// type number.
uint8 ActivationOf(uint8 tester, uint8 type) {
  if (tester >= Cfg().testerSize) return kNoActivation;
  const DoIP_Type_Cfg_Tester& t = Cfg().tester[tester];
  for (uint8 j = 0; j < t.numOfRoutingActivations; ++j) {
    const uint8 idx = Cfg().raJT[t.routingActivationJumpTableIndex + j].routingActivationIdx;
    if (Cfg().ra[idx].routingActivationNumber == type) return idx;
  }
  return kNoActivation;
}

bool ActivationHasTarget(uint8 raIdx, uint16 ta) {
  if (raIdx == kNoActivation) return false;
  const DoIP_Type_Cfg_RoutingActivation& a = Cfg().ra[raIdx];
  for (uint8 j = 0; j < a.numOfTargetAddresses; ++j) {
    if (Cfg().targetAddressJT[a.targetAddressJumpTableIndex + j].targetAddress == ta) return true;
  }
  return false;
}

// Also true while activation is pending or authentication failed; use RoutingValid to know whether
// diagnostics may be routed.
bool SaRegistered(const DoIP_Type_TCPConnection& rec, uint16 sa) {
  const DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  return ra.routingActivationSA == sa && (ra.routingActivationStatus & DOIP_RA_REGISTERED) != 0u;
}

bool RoutingValid(const DoIP_Type_TCPConnection& rec, uint16 sa) {
  return SaRegistered(rec, sa) && (rec.routingActivation.routingActivationStatus & DOIP_RA_ACTIVE) != 0u;
}

void RaClear(DoIP_Type_TCPConnection& rec) { rec.routingActivation = {}; }

// A response prepared by the first part is sent in the same step. If the transmitter is busy the
// state stays ready and the next step tries again.
void RaStep(DoIP_Type_TCPConnection& rec) {
  DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  if (ra.routingActivationState == DOIP_RA_REQUEST || ra.routingActivationState == DOIP_RA_WAIT_ALIVE_CHECK) {
    HandleRequest(rec);
  } else if (ra.routingActivationState == DOIP_RA_POLLING) {
    Poll(rec);
  }
  if (ra.routingActivationState == DOIP_RA_RESPONSE_READY) {
    const uint16 idx = rec.connIdx;
    // TcpSend can return true after a failed transmission that closed the connection; the index
    // comparison keeps a cleared or reassigned record from being marked as sending.
    if (TcpSend(rec, DOIP_NO_INDEX, ra.routingActivationBuffer, false) && rec.connIdx == idx) {
      ra.routingActivationState = DOIP_RA_RESPONSE_SENDING;
    }
  }
}

void RaTxConfirmation(DoIP_Type_TCPConnection& rec) {
  DoIP_Type_RoutingActivation& ra = rec.routingActivation;
  // The code just sent decides what follows: 0x04, 0x05 and 0x10 end the exchange with the
  // connection open, 0x11 starts polling, and the other refusals close the connection.
  switch (ra.routingActivationBuffer[12]) {
    case kAuthenticationFailed:
    case kConfirmationRejected:
    case kActivated:
      ra.routingActivationState = DOIP_RA_IDLE;
      break;
    case kPendingConfirmation:
      ra.routingActivationState = DOIP_RA_POLLING;
      break;
    default:
      CloseRecordConnection(rec);
      // Leaves without touching the transmitter fields, as the record may already have been
      // cleared by the close.
      return;
  }
  rec.TX.state = DOIP_TX_IDLE;
  rec.TX.channelIndex = DOIP_NO_INDEX;
}

}  // namespace doip
