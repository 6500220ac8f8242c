/*
 * Binds controllers of the Ethernet bus driver to network interfaces of the host through libpcap,
 * loaded at run time. A text map beside the executable assigns hardware addresses to controllers;
 * these are compared with the addresses of the host's interfaces, and a match supplies the
 * interface name that Initialise opens. IsControllerPresent runs this start if none was attempted.
 * A worker thread then loops over sending queued frames, reading captured ones and a short wait.
 * The provider at the end creates controller objects only for ids whose interface is open.
 */
#include "Eth_Real.h"

#include <dlfcn.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "VirtualDevice.h"
#include "mcal_log.h"
#include "vecu_init_order.h"
#include "woboVM.h"

// While set, GetPhyAddressFromList reads the map from Eth_MacListfp instead of opening the file
// beside the executable.
bool Eth_MacAddr_TestFlag = false;
// Read from its current position and left open, so whoever sets it closes it. Null is handled like
// a missing map file.
FILE* Eth_MacListfp = nullptr;

VECU_INIT_ORDER(VECU_INIT_HOST_ETH) Eth_Real_Driver Eth_Real;

namespace {

// Indexed by hardware id. The last entry, "?", takes the ids above 15, so the lookup in the
// Eth_RealHw constructor stays inside the table.
const char* const Names[Eth_Bus_Driver::kMaxControllers + 1] = {
    "EthCtrl0",  "EthCtrl1",  "EthCtrl2",  "EthCtrl3",  "EthCtrl4",  "EthCtrl5",  "EthCtrl6",  "EthCtrl7", "EthCtrl8",
    "EthCtrl9",  "EthCtrl10", "EthCtrl11", "EthCtrl12", "EthCtrl13", "EthCtrl14", "EthCtrl15", "?"};

// Counts stored lines only: text without "EthCtrl" does not use up a place.
constexpr unsigned kMaxMapLines = 64;
// A longer line reaches the parser as several pieces, each searched for "EthCtrl" on its own.
constexpr unsigned kMapPiece = 256;  // 255 characters and the terminator
constexpr const char* kMapFile = "EthCtrl_PhyAddrMap.txt";

pcap_t* Handle(const Eth_Bus_Controller& c) { return static_cast<pcap_t*>(c.m_DevHandle); }

// libpcap is loaded when the mapping binds a controller to a host interface,
// not with the process: most runs bind none, and loading the library with
// its chain of dependencies was the largest part of the start-up. Null when
// it cannot be loaded (as if no capture library were installed).
struct PcapApi {
  // decltype takes the signatures from pcap.h without calling the functions, so the pointer types
  // follow the header and no link-time reference to the library arises.
  decltype(&::pcap_findalldevs) findalldevs;
  decltype(&::pcap_freealldevs) freealldevs;
  decltype(&::pcap_create) create;
  decltype(&::pcap_set_snaplen) set_snaplen;
  decltype(&::pcap_set_promisc) set_promisc;
  decltype(&::pcap_set_timeout) set_timeout;
  decltype(&::pcap_set_immediate_mode) set_immediate_mode;
  decltype(&::pcap_activate) activate;
  decltype(&::pcap_datalink) datalink;
  decltype(&::pcap_setnonblock) setnonblock;
  decltype(&::pcap_setdirection) setdirection;
  decltype(&::pcap_get_selectable_fd) get_selectable_fd;
  decltype(&::pcap_close) close;
  decltype(&::pcap_sendpacket) sendpacket;
  decltype(&::pcap_next_ex) next_ex;
};

// F is deduced from the field passed in, so the cast gives the symbol that field's own type. A
// missing symbol returns false and ends the chain in LoadPcap.
template <class F>
bool Bind(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

// The table is usable only if ok comes back true: the chain stops at the first missing symbol and
// leaves the later pointers null.
PcapApi LoadPcap(bool& ok) {
  PcapApi a{};
  // RTLD_NOW makes an unresolved dependency fail here rather than at a later call. The handle is
  // not closed, because the pointers in the table are valid only while the library stays loaded.
  void* lib = dlopen("libpcap.so.0.8", RTLD_NOW | RTLD_LOCAL);
  ok = lib != nullptr && Bind(lib, "pcap_findalldevs", a.findalldevs) &&
       Bind(lib, "pcap_freealldevs", a.freealldevs) && Bind(lib, "pcap_create", a.create) &&
       Bind(lib, "pcap_set_snaplen", a.set_snaplen) && Bind(lib, "pcap_set_promisc", a.set_promisc) &&
       Bind(lib, "pcap_set_timeout", a.set_timeout) && Bind(lib, "pcap_set_immediate_mode", a.set_immediate_mode) &&
       Bind(lib, "pcap_activate", a.activate) && Bind(lib, "pcap_datalink", a.datalink) &&
       Bind(lib, "pcap_setnonblock", a.setnonblock) && Bind(lib, "pcap_setdirection", a.setdirection) &&
       Bind(lib, "pcap_get_selectable_fd", a.get_selectable_fd) && Bind(lib, "pcap_close", a.close) &&
       Bind(lib, "pcap_sendpacket", a.sendpacket) && Bind(lib, "pcap_next_ex", a.next_ex);
  return a;
}

// Loaded once, by the driver's start (under the section); the worker uses it
// only after that start has opened an interface.
const PcapApi* Pcap() {
  static bool ok = false;
  // The initialiser runs once and sets ok on the way, so a failed load is remembered too and not
  // tried again.
  static const PcapApi api = LoadPcap(ok);
  return ok ? &api : nullptr;
}

// Six zero bytes mean "no address" throughout: an id that the map does not name, or an adapter
// whose address was not found.
bool NonZero(const uint8* a) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != 0u) return true;
  }
  return false;
}

// Reads up to six hexadecimal tokens behind the first "=" of text.
void ParseAddress(const char* text, uint8* out) {
  // Cleared first, so missing tokens read as zero: "EthCtrl2=02-1A" gives 02 1A 00 00 00 00, and a
  // line without "=" gives six zeros.
  std::memset(out, 0, 6);
  const char* eq = std::strchr(text, '=');
  if (eq == nullptr) return;
  char rest[kMapPiece];
  // strtok_r writes into the text it splits, so it works on a copy. strncpy adds no terminator
  // when the source fills the space, hence the next line.
  std::strncpy(rest, eq + 1, sizeof rest - 1);
  rest[sizeof rest - 1] = '\0';
  char* save = nullptr;
  unsigned n = 0;
  for (char* tok = strtok_r(rest, " \t:-\r\n", &save); tok != nullptr && n < 6u;
       tok = strtok_r(nullptr, " \t:-\r\n", &save)) {
    // Only the low eight bits are kept, so "1FF" becomes FF. A token that is not hexadecimal
    // counts as 0 and still takes up its position.
    out[n++] = static_cast<uint8>(std::strtoul(tok, nullptr, 16) & 0xFFu);
  }
}

// The text from the first "EthCtrl<id>" in line that no further digit follows.
const char* FindId(const char* line, unsigned id) {
  char key[16];
  std::snprintf(key, sizeof key, "EthCtrl%u", id);
  const std::size_t len = std::strlen(key);
  for (const char* p = std::strstr(line, key); p != nullptr; p = std::strstr(p + 1, key)) {
    // The match guarantees len characters, so p[len] is at worst the terminator. For id 1,
    // "EthCtrl12=" is passed over because '2' follows, while "EthCtrl1=" is taken.
    const char next = p[len];
    if (next < '0' || next > '9') return p;
  }
  return nullptr;
}

void MacText(const uint8* a, char* out, std::size_t size) {
  std::snprintf(out, size, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
}

}  // namespace

// Lines are collected first and then searched once per id, since one line may name several
// controllers: "EthCtrl1 EthCtrl2=02-00-00-00-00-01" gives both ids that address. Entries of ids
// that no line names are not written, so the caller has to clear both arrays beforehand.
void Eth_ParsePhyAddrMap(FILE* stream, uint8 (*addresses)[6], bool* bound) {
  static char lines[kMaxMapLines][kMapPiece];
  unsigned count = 0;
  char piece[kMapPiece];
  while (count < kMaxMapLines && std::fgets(piece, sizeof piece, stream) != nullptr) {
    // Text in front of the first "EthCtrl" is dropped, so a comment sign there does not disable a
    // line.
    const char* p = std::strstr(piece, "EthCtrl");
    if (p == nullptr) continue;
    // Fits without a check: p points into piece, which has the same size as a stored line.
    std::strcpy(lines[count++], p);
  }
  for (unsigned id = 0; id < Eth_Bus_Driver::kMaxControllers; ++id) {
    for (unsigned l = 0; l < count; ++l) {
      const char* text = FindId(lines[l], id);
      if (text == nullptr) continue;
      ParseAddress(text, addresses[id]);  // a later line wins
      // Says that a line named the id, even if the address parsed as zeros.
      bound[id] = true;
    }
  }
}

// ---- Start -------------------------------------------------------------------------------

Eth_Real_Driver::Eth_Real_Driver() : Eth_Bus_Driver(true), m_EthController{}, m_WinAdapter{} { KeepOwnAddress(); }

// True once the library loads and can list interfaces, even if the list is empty.
bool Eth_Real_Driver::IsWinPcapInstalled() {
  const PcapApi* pcap = Pcap();
  if (pcap == nullptr) return false;
  char err[PCAP_ERRBUF_SIZE];
  pcap_if_t* list = nullptr;
  if (pcap->findalldevs(&list, err) == -1) return false;
  pcap->freealldevs(list);
  return true;
}

void Eth_Real_Driver::GetPhyAddressFromList() {
  FILE* f = nullptr;
  if (Eth_MacAddr_TestFlag) {
    f = Eth_MacListfp;
  } else {
    char path[4096];
    // readlink does not terminate its result; one byte is held back for the terminator set below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
      mcal_printf("ETH", "Cannot install service.\n");
      return;
    }
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    // Length of the directory part with its slash: for "/opt/app/run" it is 9, and the map's name
    // then overwrites "run".
    const std::size_t dir = slash != nullptr ? static_cast<std::size_t>(slash - path) + 1u : 0u;
    // Equality is refused too, because the terminator needs a byte of its own.
    if (dir + std::strlen(kMapFile) >= sizeof path) return;
    std::strcpy(path + dir, kMapFile);
    f = std::fopen(path, "r");
  }
  if (f == nullptr) {
    // The error's text, then a line feed of its own so that the next log
    // line starts on a line of its own.
    mcal_error("ETH", "EthCtrl_PhyAddrMap.txt file not found.\n");
    return;
  }
  uint8 addresses[kMaxControllers][6] = {};
  bool bound[kMaxControllers] = {};
  Eth_ParsePhyAddrMap(f, addresses, bound);
  // Copies all entries, so a controller that the map leaves out gets the zero address and counts
  // as unbound.
  for (unsigned i = 0; i < kMaxControllers; ++i) std::memcpy(m_EthController[i].phyAddr, addresses[i], 6);
  if (!Eth_MacAddr_TestFlag) std::fclose(f);
}

// Combines two lists: libpcap supplies the devices it can capture on, getifaddrs their hardware
// addresses, joined by interface name. Devices beyond the first kMaxControllers are not
// considered.
void Eth_Real_Driver::GetEthernetAdapterAddressInfo() {
  const PcapApi* pcap = Pcap();
  if (pcap == nullptr) return;
  char err[PCAP_ERRBUF_SIZE];
  pcap_if_t* list = nullptr;
  if (pcap->findalldevs(&list, err) == -1) return;
  ifaddrs* ifs = nullptr;
  if (getifaddrs(&ifs) != 0) ifs = nullptr;
  unsigned k = 0;
  for (pcap_if_t* d = list; d != nullptr && k < kMaxControllers; d = d->next, ++k) {
    Eth_Interface_Info& a = m_WinAdapter[k];
    // Cleared before the checks, so a device that is skipped keeps a zero address, which
    // CheckPhyAddressPresent ignores.
    a = Eth_Interface_Info{};
    if (d->name == nullptr || std::strlen(d->name) >= sizeof a.name) continue;
    // The hardware address of the interface of that name.
    for (ifaddrs* i = ifs; i != nullptr; i = i->ifa_next) {
      // getifaddrs lists an interface once per address, and ifa_addr may be null. Only an
      // AF_PACKET entry can be read as the sockaddr_ll below.
      if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_PACKET || std::strcmp(i->ifa_name, d->name) != 0) {
        continue;
      }
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      if (ll->sll_halen != 6u) continue;
      std::memcpy(a.phyAddr, ll->sll_addr, 6);
      std::strcpy(a.name, d->name);
      break;
    }
  }
  if (ifs != nullptr) freeifaddrs(ifs);
  pcap->freealldevs(list);
}

void Eth_Real_Driver::CheckPhyAddressPresent() {
  for (unsigned i = 0; i < kMaxControllers; ++i) {
    for (unsigned j = 0; j < kMaxControllers; ++j) {
      const Eth_Interface_Info& a = m_WinAdapter[j];
      // Without the NonZero test an unbound controller, whose address is zero, would match an
      // adapter without an address. Two controllers bound to one address both receive the same
      // interface name.
      if (NonZero(a.phyAddr) && std::memcmp(a.phyAddr, m_EthController[i].phyAddr, 6) == 0) {
        std::strcpy(m_EthController[i].name, a.name);  // the last one in list order wins
      }
    }
  }
}

// The order matters: the last step compares the two tables that the first two fill.
void Eth_Real_Driver::GetEthInterfaceInfo() {
  GetPhyAddressFromList();
  GetEthernetAdapterAddressInfo();
  CheckPhyAddressPresent();
}

namespace {

// Opens an interface for capture and injection: promiscuous, 65535 bytes,
// 1000 ms, immediate delivery, non-blocking, incoming frames only, Ethernet
// link type only. Null on any failure.
pcap_t* Open(const char* name) {
  const PcapApi* pcap = Pcap();
  if (pcap == nullptr) return nullptr;
  char err[PCAP_ERRBUF_SIZE];
  pcap_t* p = pcap->create(name, err);
  if (p == nullptr) return nullptr;
  // libpcap wants the options set before activation, while link type, non-blocking mode, direction
  // and descriptor need an activated handle. Only a negative result of activate is an error;
  // positive values are warnings and are accepted.
  if (pcap->set_snaplen(p, 65535) != 0 || pcap->set_promisc(p, 1) != 0 || pcap->set_timeout(p, 1000) != 0 ||
      pcap->set_immediate_mode(p, 1) != 0 || pcap->activate(p) < 0 || pcap->datalink(p) != DLT_EN10MB ||
      pcap->setnonblock(p, 1, err) != 0 || pcap->setdirection(p, PCAP_D_IN) != 0 ||
      pcap->get_selectable_fd(p) < 0) {
    // Also releases a handle that was created but never activated.
    pcap->close(p);
    return nullptr;
  }
  return p;
}

bool AnyBound(const Eth_Interface_Info* bindings, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (NonZero(bindings[i].phyAddr)) return true;
  }
  return false;
}

}  // namespace

void Eth_Real_Driver::Initialise() {
  woboEnterUninterruptibleSection();
  // Set in advance and cleared only when the worker runs, so each early return counts as a failed
  // start. Each of those returns must also leave the section entered above.
  m_InitFailed = true;
  // Without a binding no interface can be opened: the driver stays not
  // initialised, as when no interface carries a bound address, and the
  // capture library is not loaded.
  GetPhyAddressFromList();
  if (!AnyBound(m_EthController, kMaxControllers)) {
    woboLeaveUninterruptibleSection();
    return;
  }
  if (!IsWinPcapInstalled()) {
    mcal_warn("Eth",
              "No Ethernet adapters have been found.  Please ensure that you have installed the WinPcap and run this "
              "program again.\n\n");
    woboLeaveUninterruptibleSection();
    return;
  }
  GetEthernetAdapterAddressInfo();
  CheckPhyAddressPresent();
  CreateControllers();
  unsigned opened = 0;
  for (unsigned i = 0; i < kMaxControllers; ++i) {
    // An empty name means that no host interface carries the address bound to this controller.
    if (m_EthController[i].name[0] == '\0') continue;
    Eth_Bus_Controller& c = m_Controllers[i];
    std::memcpy(c.m_CtrlPhyAddr, m_EthController[i].phyAddr, 6);
    pcap_t* p = Open(m_EthController[i].name);
    if (p == nullptr) {
      char mac[32];
      MacText(c.m_CtrlPhyAddr, mac, sizeof mac);
      mcal_printf("ETH",
                  "Unable to open the WinPcap Eth Adapter. Device name [%s] with MAC address [%s] is not supported "
                  "by WinPcap\n",
                  m_EthController[i].name, mac);
      // Ends the loop, not the start: controllers opened before this one keep their handles and
      // still get a worker, while those after it stay closed.
      break;
    }
    c.m_DevHandle = p;
    ++opened;
  }
  if (opened != 0u) {
    // The event has to exist before the thread, which waits on it.
    if (m_ThreadEvent.Create()) {
      // Set before the spawn because the worker clears it on its way out; set afterwards, it could
      // overwrite that.
      m_ThreadRunning = true;
      if (woboSpawnThread(&Eth_Real_Driver::WorkerThread) == 0) {
        (void)std::atexit(&Eth_Real_Driver::Teardown);
        m_InitFailed = false;
        // Opens the gate in ProcessControllers: a worker that runs earlier finds it false and only
        // waits.
        m_Initialised = true;
      } else {
        m_ThreadRunning = false;
      }
    }
  }
  woboLeaveUninterruptibleSection();
}

void Eth_Real_Driver::Teardown() {}

bool Eth_Real_Driver::IsControllerPresent(uint32 hwId) {
  if (!Attempted()) Initialise();
  // The range checks come before the array access. A controller without an open interface is
  // absent even though the driver runs.
  return m_Initialised && hwId <= 15u && hwId < m_NumControllers && m_Controllers[hwId].m_DevHandle != nullptr;
}

// ---- Worker --------------------------------------------------------------------------------

void Eth_Real_Driver::Signal() { m_ThreadEvent.Signal(); }

// Returns on a signal, on a waiting frame or after msTimeout, whichever comes first.
void Eth_Real_Driver::WaitForEvent(Mcal_Event& event, uint32 msTimeout) {
  pollfd fds[kMaxControllers + 1];
  nfds_t n = 0;
  // The event goes in first, so fds[0] is its slot however many controllers follow.
  fds[n++] = {event.Fd(), POLLIN, 0};
  for (const auto& c : m_Controllers) {
    // ProcessControllers does not read a disabled controller, so a frame waiting there would end
    // each poll at once.
    if (c.m_DevHandle != nullptr && c.m_CtrlEnabled != FALSE) {
      fds[n++] = {Pcap()->get_selectable_fd(Handle(c)), POLLIN, 0};
    }
  }
  // The event is consumed only if it was signalled itself, not when a frame or the timeout ended
  // the poll.
  if (poll(fds, n, static_cast<int>(msTimeout)) > 0 && (fds[0].revents & POLLIN) != 0) event.Wait();  // reset
}

void Eth_Real_Driver::WorkerThread() {
  Eth_Real_Driver& d = Eth_Real;
  while (!woboIsAppFinished()) {
    d.ProcessControllers();
    // The limit of 1 ms lets the loop notice the end of the application, or a newly enabled
    // controller, without a signal.
    d.WaitForEvent(d.m_ThreadEvent, 1);
  }
  d.m_ThreadRunning = false;
}

void Eth_Real_Driver::ProcessControllers() {
  if (!m_Initialised) return;
  for (auto& c : m_Controllers) {
    if (c.m_DevHandle == nullptr || c.m_CtrlEnabled == FALSE) continue;
    TransmitFrames(&c);
    ReceiveFrames(&c);
  }
}

void Eth_Real_Driver::TransmitFrames(Eth_Bus_Controller* ctrl) {
  static uint8 frame[ETH_FRAME_STORAGE];  // the worker's own copy
  uint16 length = 0;
  // A result of m_NumTx or more ends the loop. Each further search starts behind the buffer just
  // sent.
  for (unsigned i = NextQueued(*ctrl, 0, frame, &length); i < ctrl->m_NumTx;
       i = NextQueued(*ctrl, i + 1u, frame, &length)) {
    // Frames of up to 1522 bytes (a tagged maximum frame) leave whole.
    if (Pcap()->sendpacket(Handle(*ctrl), frame, length) != 0) mcal_printf("ETH", "Error sending the packet. \n");
    Transmitted(*ctrl, static_cast<uint8>(i));  // sent or not, the frame has left
  }
}

// Takes at most one frame per call; further ones wait in the capture buffer for the worker's next
// passes.
void Eth_Real_Driver::ReceiveFrames(Eth_Bus_Controller* rxCtrl) {
  static uint8 frame[ETH_FRAME_STORAGE];
  if (!Takes(*rxCtrl)) return;  // not read until active and error-free
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  // Gives 1 for a frame, 0 when none is waiting and a negative value on error. The data belongs to
  // libpcap and lasts only until the next read, hence the copy below.
  const int r = Pcap()->next_ex(Handle(*rxCtrl), &header, &data);
  if (r < 0) {
    mcal_printf("ETH", "Error reading the packets\n");
    return;
  }
  if (r != 1 || header == nullptr || data == nullptr) return;  // nothing waits
  // What was captured, not what was on the wire.
  const uint32 captured = header->caplen <= ETH_FRAME_STORAGE ? header->caplen : ETH_FRAME_STORAGE;
  std::memcpy(frame, data, captured);
  // The interface is promiscuous and delivers frames for other stations as well; they are dropped
  // here without a report. A frame shorter than a destination address skips this check.
  if (captured >= 6u && IsDstMacAddrValid(*rxCtrl, frame) == FALSE) return;
  // Covers two cases: more bytes captured than the storage holds, and a frame cut by the capture
  // length, such as 70000 bytes on the wire with 65535 captured.
  if (header->caplen > ETH_FRAME_STORAGE || header->len > header->caplen) {
    ReportRx(*rxCtrl, frame, static_cast<uint16>(captured), ETH_HWP_RX_DROPPED, FALSE);  // too long or cut
    return;
  }
  (void)ReceiveAt(*rxCtrl, frame, static_cast<uint16>(captured));
}

// ---- Controller and provider -------------------------------------------------------------

Eth_RealHw::Eth_RealHw(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId)
    : Eth_BusHw(Eth_Real, UpCall, Context, HwId, Names[HwId < 16u ? HwId : 16u]) {}

// Ignores the address, so this call leaves the one that Initialise copied from the map in place.
void Eth_RealHw::SetPhyAddr(const uint8*) {}

namespace {
VECU_INIT_ORDER(VECU_INIT_HOST_ETH) RealEth_HwProvider hw_provider;
}  // namespace

// A constant initialiser takes effect before any constructor runs, so it cannot undo the
// assignment made by hw_provider's constructor, although that object is defined above.
Eth_HwProvider* RealEth_HwProviderPtr = nullptr;

RealEth_HwProvider::RealEth_HwProvider() { RealEth_HwProviderPtr = this; }
bool RealEth_HwProvider::IsHardwareHere(uint32 HwId) { return Eth_Real.IsControllerPresent(HwId); }
bool RealEth_HwProvider::IsHardwarePresent(uint32 HwId) { return Eth_Real.IsControllerPresent(HwId); }
Eth_Hw* RealEth_HwProvider::GetHardware(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) {
  // The query may run the whole start, with its own section, so it comes before the lock is taken.
  if (!Eth_Real.IsControllerPresent(HwId)) return nullptr;
  VECUAutoLock lock;
  return new Eth_RealHw(UpCall, Context, HwId);
}
