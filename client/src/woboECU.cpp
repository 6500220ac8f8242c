/*
 * Builds a client-side tree of devices with their actions and events from the text lists that a
 * woboECULink returns. woboECU::Load reads the device list at once, while a device's actions,
 * events and info are fetched by device name on first use. Lines are cut into a name before the
 * first "=" and format texts after it. Sending an action or reading a state passes from the action
 * or event to its device and on to the link, and gives 4 when that chain is broken. Objects hold
 * plain pointers to their parents, so link and devices must outlive what hangs below them.
 */
#include "woboECU.h"

#include <cstring>
#include <vector>

namespace {

// Points into the searched text and owns nothing, so it is valid only while the link keeps that
// reply.
struct Line {
  const char* text;
  std::size_t length;
};

// The lines of a list, up to its first empty line (at most 65534: ids are 16 bits).
std::vector<Line> listLines(const char* text, std::size_t length) {
  std::vector<Line> lines;
  if (text == nullptr) return lines;
  const char* p = text;
  const char* const end = text + length;
  // The limit keeps the 1-based ids of actions and events, up to 65534, inside 16 bits.
  while (p < end && lines.size() < WOBO_NO_ID - 1) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = lf != nullptr ? static_cast<const char*>(lf) : end;
    // A line also ends at a NUL, which may come before the line feed.
    const std::size_t n = strnlen(p, static_cast<std::size_t>(stop - p));
    if (n == 0) break;
    lines.push_back({p, n});
    if (n < static_cast<std::size_t>(stop - p)) break;  // a NUL ends the text
    p = stop + 1;
  }
  return lines;
}

// First `c` at or after `from` that is not inside a {description}, or `length`.
std::size_t findOutsideBraces(const char* text, std::size_t from, std::size_t length, char c) {
  // Braces do not nest; the first "}" ends the description. In "%s x{a(b)}(%d)" a search for "("
  // skips position 6 and returns 10.
  bool inDescription = false;
  for (std::size_t i = from; i < length; ++i) {
    if (text[i] == '{') inDescription = true;
    if (text[i] == '}') inDescription = false;
    if (text[i] == c && !inDescription) return i;
  }
  return length;
}

}  // namespace

// ---- woboNamedObject --------------------------------------------------------

woboNamedObject::woboNamedObject(const char* description) {
  SetName(description, description != nullptr ? std::strlen(description) : 0);
}

void woboNamedObject::SetName(const char* description, std::size_t length) {
  if (description == nullptr) length = 0;
  // "speed=%u" gives the name "speed"; without "=" the whole text is the name.
  const void* eq = length != 0 ? std::memchr(description, '=', length) : nullptr;
  const std::size_t n = eq != nullptr ? static_cast<std::size_t>(static_cast<const char*>(eq) - description) : length;
  m_Name.Value(description != nullptr ? description : "", n);
}

// ---- woboECUDeviceAction / woboECUDeviceEvent -------------------------------

void woboECUDeviceAction::Assign(woboECUDevice* device, uint16_t id, const char* line, std::size_t length) {
  m_ParentDevice = device;
  m_ActionID = id;
  SetName(line, length);
  // The name length doubles as the position of "=". For "Speed=%u:16" it is 5 of 11, so the format
  // is the 5 characters from position 6; a name as long as the line means there was no "=".
  const std::size_t nameLen = m_Name.StrLen();
  if (nameLen < length && length - nameLen - 1 != 0) m_FormatIn.Assign(line + nameLen + 1, length - nameLen - 1);
}

int woboECUDeviceAction::SendAction() {
  return m_ParentDevice != nullptr ? m_ParentDevice->SendAction(m_ActionID) : 4;
}

int woboECUDeviceAction::SendAction(const void* data, std::size_t length) {
  return m_ParentDevice != nullptr ? m_ParentDevice->SendAction(m_ActionID, data, length) : 4;
}

void woboECUDeviceEvent::Assign(woboECUDevice* device, uint16_t id, const char* line, std::size_t length) {
  m_ParentDevice = device;
  m_EventID = id;
  SetName(line, length);
  const std::size_t nameLen = m_Name.StrLen();
  if (nameLen >= length) return;
  const char* formats = line + nameLen + 1;
  const std::size_t formatsLen = length - nameLen - 1;
  // The formats read outputs(inputs). For "%u:8(%d)" open is 4, so the output format is "%u:8" and
  // the input format "%d". Without "(" open equals the length and the whole text is output.
  const std::size_t open = findOutsideBraces(formats, 0, formatsLen, '(');
  if (open != 0) m_FormatOut.Assign(formats, open);
  // An event without outputs still has its inputs: name=(inputs).
  if (open < formatsLen) {
    // A missing ")" gives formatsLen, so the inputs then run to the end of the line. Empty
    // parentheses assign nothing.
    const std::size_t close = findOutsideBraces(formats, open + 1, formatsLen, ')');
    if (close > open + 1) m_FormatIn.Assign(formats + open + 1, close - open - 1);
  }
}

int woboECUDeviceEvent::GetState() {
  if (m_ParentDevice == nullptr) return 4;
  const int result = m_ParentDevice->GetState(m_EventID);
  // Keeps a copy of the reply in the event; when the request fails, the state from the last good
  // one stays.
  if (result == 0) Update(m_ParentDevice->GetStateData(), m_ParentDevice->GetStateDataLen());
  return result;
}

int woboECUDeviceEvent::GetState(const void* data, std::size_t length) {
  if (m_ParentDevice == nullptr) return 4;
  const int result = m_ParentDevice->GetState(m_EventID, data, length);
  if (result == 0) Update(m_ParentDevice->GetStateData(), m_ParentDevice->GetStateDataLen());
  return result;
}

void woboECUDeviceEvent::Update(const void* data, std::size_t length) {
  if (data == nullptr) length = 0;
  m_LastState.Value(data != nullptr ? static_cast<const char*>(data) : "", length);
  m_LastLen = static_cast<uint16_t>(length);
}

// ---- woboECUDeviceActions / woboECUDeviceEvents -----------------------------

void woboECUDeviceActions::Attach(woboECUDevice* device) {
  // Only remembers the device; the list is fetched on first use, so attaching causes no traffic.
  Detach();
  m_ParentDevice = device;
}

// The parent device is kept, so the next access loads the list again from it.
void woboECUDeviceActions::Detach() {
  m_Actions.reset();
  m_ActionCount = 0;
  m_LoadedActions = false;
}

void woboECUDeviceActions::Load() {
  // A repeated call is a refresh: it destroys the old actions, and pointers handed out by
  // operator[] end with them.
  if (m_LoadedActions) {
    m_Actions.reset();
    m_ActionCount = 0;
  }
  woboECULink* link = m_ParentDevice != nullptr ? m_ParentDevice->ECU() : nullptr;
  if (link != nullptr) {
    if (link->GetChunkableState(WOBO_QUERY_DEVICE, WOBO_QUERY_ACTIONS, m_ParentDevice->Name()) == 0) {
      const auto lines = listLines(link->GetChunkableStateData(), link->GetChunkableStateDataLen());
      if (!lines.empty()) {
        m_Actions = std::make_unique<woboECUDeviceAction[]>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
          // Ids start at 1 in list order, and operator[] takes 1 off again to find the array
          // place.
          m_Actions[i].Assign(m_ParentDevice, static_cast<uint16_t>(i + 1), lines[i].text, lines[i].length);
        }
        m_ActionCount = static_cast<uint16_t>(lines.size());
      }
    }
    // Must come after the Assign calls, since the lines point into this data. It is also done
    // after a failed query.
    link->FreeChunkableStateData();
  }
  // Set even without a link or after a failed query, so Count() then answers 0 without asking
  // again until Detach() or another Load().
  m_LoadedActions = true;
}

uint16_t woboECUDeviceActions::Count() {
  if (!m_LoadedActions) Load();
  return m_ActionCount;
}

woboECUDeviceAction* woboECUDeviceActions::operator[](int id) {
  if (!m_LoadedActions) Load();
  if (id < 1 || id > m_ActionCount) return nullptr;
  return &m_Actions[static_cast<std::size_t>(id - 1)];
}

woboECUDeviceAction* woboECUDeviceActions::operator[](const char* name) {
  if (!m_LoadedActions) Load();
  if (name == nullptr) return nullptr;
  for (std::size_t i = 0; i < m_ActionCount; ++i) {
    // With duplicate names the first in list order is found.
    if (std::strcmp(m_Actions[i].Name(), name) == 0) return &m_Actions[i];
  }
  return nullptr;
}

void woboECUDeviceEvents::Attach(woboECUDevice* device) {
  Detach();
  m_ParentDevice = device;
}

// As with the actions, the parent stays known and the next access reloads.
void woboECUDeviceEvents::Detach() {
  m_Events.reset();
  m_EventCount = 0;
  m_LoadedEvents = false;
}

// Works like the loading of actions: the lines are copied into the events before the reply is
// freed, ids start at 1, and a failed query leaves an empty list marked as loaded.
void woboECUDeviceEvents::Load() {
  if (m_LoadedEvents) {
    m_Events.reset();
    m_EventCount = 0;
  }
  woboECULink* link = m_ParentDevice != nullptr ? m_ParentDevice->ECU() : nullptr;
  if (link != nullptr) {
    if (link->GetChunkableState(WOBO_QUERY_DEVICE, WOBO_QUERY_EVENTS, m_ParentDevice->Name()) == 0) {
      const auto lines = listLines(link->GetChunkableStateData(), link->GetChunkableStateDataLen());
      if (!lines.empty()) {
        m_Events = std::make_unique<woboECUDeviceEvent[]>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
          m_Events[i].Assign(m_ParentDevice, static_cast<uint16_t>(i + 1), lines[i].text, lines[i].length);
        }
        m_EventCount = static_cast<uint16_t>(lines.size());
      }
    }
    link->FreeChunkableStateData();
  }
  m_LoadedEvents = true;
}

uint16_t woboECUDeviceEvents::Count() {
  if (!m_LoadedEvents) Load();
  return m_EventCount;
}

woboECUDeviceEvent* woboECUDeviceEvents::operator[](int id) {
  if (!m_LoadedEvents) Load();
  if (id < 1 || id > m_EventCount) return nullptr;
  return &m_Events[static_cast<std::size_t>(id - 1)];
}

woboECUDeviceEvent* woboECUDeviceEvents::operator[](const char* name) {
  if (!m_LoadedEvents) Load();
  if (name == nullptr) return nullptr;
  for (std::size_t i = 0; i < m_EventCount; ++i) {
    if (std::strcmp(m_Events[i].Name(), name) == 0) return &m_Events[i];
  }
  return nullptr;
}

// ---- woboECUDevice ----------------------------------------------------------

woboECUDevice::woboECUDevice() : woboNamedObject("dummy") {
  // Both lists store this address, so a device must not move in memory; woboECU keeps its devices
  // in one array that is replaced as a whole.
  m_Actions.Attach(this);
  m_Events.Attach(this);
}

void woboECUDevice::Assign(woboECULink* link, uint16_t id, const char* name, std::size_t length) {
  m_ECU = link;
  m_DevID = id;
  // Takes the text as it is, without the cut at "=" that SetName makes.
  m_Name.Value(name != nullptr ? name : "", name != nullptr ? length : 0);
  m_DevInfo.Unassign();
  // Attaching again drops lists that were loaded for the former link or name.
  m_Actions.Attach(this);
  m_Events.Attach(this);
}

const woboOptStringlist& woboECUDevice::DeviceInfo() {
  // An empty list counts as not loaded, so a failed query or empty reply is asked for again at the
  // next call.
  if (m_DevInfo.Count() == 0 && m_ECU != nullptr) {
    if (m_ECU->GetChunkableState(WOBO_QUERY_DEVICE, WOBO_QUERY_INFO, Name()) == 0) {
      m_DevInfo.Assign(m_ECU->GetChunkableStateData());
    }
    m_ECU->FreeChunkableStateData();
  }
  return m_DevInfo;
}

const woboText& woboECUDevice::DeviceInfo(const char* key) { return DeviceInfo()[key]; }

// 4 stands for a missing link here, the same number that actions and events give for a missing
// device.
int woboECUDevice::SendAction(uint16_t action) { return m_ECU != nullptr ? m_ECU->SendAction(m_DevID, action) : 4; }

int woboECUDevice::SendAction(uint16_t action, const void* data, std::size_t length) {
  return m_ECU != nullptr ? m_ECU->SendAction(m_DevID, action, data, length) : 4;
}

int woboECUDevice::GetState(uint16_t event) { return m_ECU != nullptr ? m_ECU->GetState(m_DevID, event) : 4; }

int woboECUDevice::GetState(uint16_t event, const void* data, std::size_t length) {
  return m_ECU != nullptr ? m_ECU->GetState(m_DevID, event, data, length) : 4;
}

const char* woboECUDevice::GetStateData() { return m_ECU != nullptr ? m_ECU->GetStateData() : nullptr; }

std::size_t woboECUDevice::GetStateDataLen() { return m_ECU != nullptr ? m_ECU->GetStateDataLen() : 0; }

// ---- woboECU ----------------------------------------------------------------

uint16_t woboECU::Load(woboECULink* link) {
  // Done before the query, so the former devices are gone even if the new list cannot be read.
  Unload();
  if (link == nullptr || link->GetState(WOBO_QUERY_DEVICE, WOBO_QUERY_DEVICES) != 0) return 0;
  const auto lines = listLines(link->GetStateData(), link->GetStateDataLen());
  if (lines.empty()) return 0;
  m_Devices = std::make_unique<woboECUDevice[]>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Device ids start at 0, unlike action and event ids, and so match the index of operator[].
    m_Devices[i].Assign(link, static_cast<uint16_t>(i), lines[i].text, lines[i].length);
  }
  m_DevCount = static_cast<uint16_t>(lines.size());
  return m_DevCount;
}

void woboECU::Unload() {
  m_Devices.reset();
  m_DevCount = 0;
}

woboECUDevice* woboECU::operator[](int index) {
  if (index < 0 || index >= m_DevCount) return nullptr;
  return &m_Devices[static_cast<std::size_t>(index)];
}

woboECUDevice* woboECU::operator[](const char* name) {
  if (name == nullptr) return nullptr;
  for (std::size_t i = 0; i < m_DevCount; ++i) {
    if (std::strcmp(m_Devices[i].Name(), name) == 0) return &m_Devices[i];
  }
  return nullptr;
}
