/*
 * The client's view of one running ECU: its devices and, per device, the
 * information, actions and events with their parameter formats, loaded on
 * demand over an ECU link from the descriptions device 0 hands out.
 */
#ifndef WOBO_CLIENT_ECU_H
#define WOBO_CLIENT_ECU_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "woboFormat.h"
#include "woboIPBase.h"
#include "woboText.h"

// Queries to device 0 (the virtual machine).
constexpr uint16_t WOBO_QUERY_DEVICE = 0;
constexpr uint16_t WOBO_QUERY_DEVICES = 1;
constexpr uint16_t WOBO_QUERY_ACTIONS = 2;
constexpr uint16_t WOBO_QUERY_EVENTS = 3;
constexpr uint16_t WOBO_QUERY_INFO = 4;
constexpr uint16_t WOBO_NO_ID = 0xFFFF;

class woboECUDevice;

// Something with a name: the text of its description before the first "=".
class woboNamedObject {
 public:
  explicit woboNamedObject(const char* description);
  woboNamedObject(const woboNamedObject&) = delete;
  woboNamedObject& operator=(const woboNamedObject&) = delete;
  virtual ~woboNamedObject() = default;
  const char* Name() const { return m_Name.Value(); }

 protected:
  void SetName(const char* description, std::size_t length);

  woboText m_Name;
};

class woboECUDeviceAction : public woboNamedObject {
 public:
  woboECUDeviceAction() : woboNamedObject("dummy") {}
  // One line of the actions text: name, "=", the input format.
  void Assign(woboECUDevice* device, uint16_t id, const char* line, std::size_t length);
  uint16_t ID() const { return m_ActionID; }
  woboFormatString& FormatIn() { return m_FormatIn; }
  int SendAction();
  int SendAction(const void* data, std::size_t length);

 protected:
  woboECUDevice* m_ParentDevice = nullptr;
  uint16_t m_ActionID = WOBO_NO_ID;
  woboFormatString m_FormatIn;
};

class woboECUDeviceEvent : public woboNamedObject {
 public:
  woboECUDeviceEvent() : woboNamedObject("dummy") {}
  // One line of the events text: name, "=", the output format, then the
  // input format in parentheses.
  void Assign(woboECUDevice* device, uint16_t id, const char* line, std::size_t length);
  uint16_t ID() const { return m_EventID; }
  woboFormatString& FormatIn() { return m_FormatIn; }
  woboFormatString& FormatOut() { return m_FormatOut; }
  int GetState();
  int GetState(const void* data, std::size_t length);
  void Update(const void* data, std::size_t length);
  const char* LastState() const { return m_LastState.Value(); }
  uint16_t LastLen() const { return m_LastLen; }

 protected:
  woboECUDevice* m_ParentDevice = nullptr;
  uint16_t m_EventID = WOBO_NO_ID;
  woboText m_LastState;
  uint16_t m_LastLen = 0;
  woboFormatString m_FormatIn;
  woboFormatString m_FormatOut;
};

class woboECUDeviceActions {
 public:
  woboECUDeviceActions() = default;
  woboECUDeviceActions(const woboECUDeviceActions&) = delete;
  woboECUDeviceActions& operator=(const woboECUDeviceActions&) = delete;
  virtual ~woboECUDeviceActions() = default;

  void Attach(woboECUDevice* device);
  void Load();
  void Detach();
  uint16_t Count();
  // Action ids run from 1 to the count.
  woboECUDeviceAction* operator[](int id);
  woboECUDeviceAction* operator[](const char* name);

 protected:
  bool m_LoadedActions = false;
  woboECUDevice* m_ParentDevice = nullptr;
  uint16_t m_ActionCount = 0;
  std::unique_ptr<woboECUDeviceAction[]> m_Actions;
};

class woboECUDeviceEvents {
 public:
  woboECUDeviceEvents() = default;
  woboECUDeviceEvents(const woboECUDeviceEvents&) = delete;
  woboECUDeviceEvents& operator=(const woboECUDeviceEvents&) = delete;
  virtual ~woboECUDeviceEvents() = default;

  void Attach(woboECUDevice* device);
  void Load();
  void Detach();
  uint16_t Count();
  // Event ids run from 1 to the count.
  woboECUDeviceEvent* operator[](int id);
  woboECUDeviceEvent* operator[](const char* name);

 protected:
  bool m_LoadedEvents = false;
  woboECUDevice* m_ParentDevice = nullptr;
  uint16_t m_EventCount = 0;
  std::unique_ptr<woboECUDeviceEvent[]> m_Events;
};

class woboECUDevice : public woboNamedObject {
 public:
  woboECUDevice();
  void Assign(woboECULink* link, uint16_t id, const char* name, std::size_t length);
  woboECULink* ECU() const { return m_ECU; }
  uint16_t ID() const { return m_DevID; }
  // Loaded on first use (and retried while empty).
  const woboOptStringlist& DeviceInfo();
  const woboText& DeviceInfo(const char* key);
  woboECUDeviceActions& Actions() { return m_Actions; }
  woboECUDeviceEvents& Events() { return m_Events; }

  int SendAction(uint16_t action);
  int SendAction(uint16_t action, const void* data, std::size_t length);
  int GetState(uint16_t event);
  int GetState(uint16_t event, const void* data, std::size_t length);
  const char* GetStateData();
  std::size_t GetStateDataLen();

 protected:
  woboECULink* m_ECU = nullptr;
  uint16_t m_DevID = WOBO_NO_ID;
  woboOptStringlist m_DevInfo;
  woboECUDeviceActions m_Actions;
  woboECUDeviceEvents m_Events;
};

class woboECU {
 public:
  woboECU() = default;
  woboECU(const woboECU&) = delete;
  woboECU& operator=(const woboECU&) = delete;
  virtual ~woboECU() { Unload(); }

  // Rebuilds the device list; answers the number of devices (0 on failure).
  uint16_t Load(woboECULink* link);
  void Unload();
  uint16_t Count() const { return m_DevCount; }
  woboECUDevice* operator[](int index);
  woboECUDevice* operator[](const char* name);

 protected:
  uint16_t m_DevCount = 0;
  std::unique_ptr<woboECUDevice[]> m_Devices;
};

#endif
