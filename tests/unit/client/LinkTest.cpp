// The client's transport against a small fake server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "FakeServer.h"
#include "VesLib.h"
#include "woboIPBase.h"

namespace {

using namespace clienttest;

// Reaches the socket and the reply timeout of a link.
struct Probe : woboDiagnosticLinkClient {
  int Sock() const { return m_Socket; }
  // Tests that wait for a reply that will not come set this to one second to stay short.
  void Timeout(int seconds) { m_DefTimeout = seconds; }
};

// Fills n characters with letters that depend on their position. The i / 60000 term shifts the
// sequence from one 60000-byte piece to the next: index 0 is 'a', 60000 is 'x' and 120000 is 'u'.
// Pieces that are swapped or fetched twice therefore do not compare equal.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 60000) % 26);
  return s;
}

// Copies the last message out by its length field, so NULs inside the data count and the copy
// outlives the next receive.
std::string received(woboIPBase& link) {
  const RTVECUMsg& m = link.ECURxMsg();
  return std::string(m.MsgData, m.Header.MsgLength);
}

TEST(ClientLink, MessagesArrivingInPiecesAreAssembled) {
  Listener l;
  Probe c;
  ASSERT_TRUE(c.Connect("127.0.0.1", l.port));
  // Connect can return before this call because the system completes the connection while it waits
  // in the listen queue; one thread is enough for both ends.
  const int s = l.Accept();
  ASSERT_GE(s, 0);
  const std::string msg = ecuMessage(RTVECUReadState, 3, 4, 2, "hello");

  // The progress survives a call that ran out of time in the header.
  sendAll(s, msg.substr(0, 5));
  // Only five bytes are there, so the call gives up after a second. It must keep them, since the
  // next part continues at byte 5 and does not repeat them.
  EXPECT_FALSE(c.ECUReceive(c.Sock(), 1));
  sendAll(s, msg.substr(5, 13));
  // Sends the rest while ECUReceive below is already waiting. The lambda uses msg and s by
  // reference, so the thread has to be joined before they go out of scope.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sendAll(s, msg.substr(18));
  });
  EXPECT_TRUE(c.ECUReceive(c.Sock(), 5));
  late.join();
  const RTVECUMsg& m = c.ECURxMsg();
  EXPECT_EQ(m.Header.MsgType, RTVECUReadState);
  EXPECT_EQ(m.Header.MsgDev, 3);
  EXPECT_EQ(m.Header.MsgID, 4);
  EXPECT_EQ(m.Header.MsgErr, 2);
  EXPECT_STREQ(m.MsgData, "hello");  // closed with a NUL

  // A header split in two within one call, then an empty message.
  const std::string two = ecuMessage(RTVECUAction, 1, 1, 0, "") + ecuMessage(RTVECUAction, 9, 8, 0, "xyz");
  std::thread writer([&] {
    sendAll(s, two.substr(0, 7));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This one write carries the end of the first message and the whole second one. The first
    // receive must take no more than its own message.
    sendAll(s, two.substr(7));
  });
  // The message ends with its header, so the call has to return without waiting for data.
  EXPECT_TRUE(c.ECUReceive(c.Sock(), 5));
  EXPECT_EQ(c.ECURxMsg().Header.MsgLength, 0);
  EXPECT_TRUE(c.ECUReceive(c.Sock(), 5));
  writer.join();
  EXPECT_EQ(received(c), "xyz");
  ::close(s);
}

TEST(ClientLink, MalformedHeaderIsDroppedWithWhatFollows) {
  Listener l;
  Probe c;
  ASSERT_TRUE(c.Connect("127.0.0.1", l.port));
  const int s = l.Accept();
  ASSERT_GE(s, 0);
  const std::string good = ecuMessage(RTVECUReadState, 1, 2, 0, "next");
  const std::string wrongMagic = ecuMessage(RTVECUReadState, 1, 2, 0, "bad", 0x1234);
  // The length field claims 60001 bytes, one above the limit, although a single character follows.
  const std::string tooLong = ecuMessage(RTVECUReadState, 1, 2, 0, "x", 0x694A, 60001);
  for (const std::string& bad : {wrongMagic, tooLong}) {
    // "lost" is well formed but is dropped too: after a bad header there is no reliable length
    // that would tell where the next message begins.
    sendAll(s, bad + "trailing bytes" + ecuMessage(RTVECUReadState, 1, 2, 0, "lost"));
    EXPECT_FALSE(c.ECUReceive(c.Sock(), 1));
    EXPECT_TRUE(c.Connected());
    // Sent only after the failed receive has finished. Any earlier and it would be discarded with
    // the rest.
    sendAll(s, good);
    ASSERT_TRUE(c.ECUReceive(c.Sock(), 1));
    EXPECT_EQ(received(c), "next");
  }
  ::close(s);

  // The same through a state read: no reply, and the next read is clean.
  int calls = 0;
  FakeServer server([&](const Request& r) {
    Reply reply;
    if (calls++ == 0) {
      // The same two magic bytes as 0x694A, but in the wrong order.
      reply.raw = ecuMessage(r.type, r.dev, r.id, 0, "junk", 0x4A69) + "more junk";
    } else {
      reply.data = "fine";
    }
    return reply;
  });
  Probe d;
  d.Timeout(1);
  ASSERT_TRUE(d.Connect("127.0.0.1", server.Port()));
  // 6 means that no reply came in time. The connection stays usable, and the next read must not
  // pick up the leftover junk.
  EXPECT_EQ(d.GetState(5, 1), 6);
  EXPECT_EQ(d.GetState(5, 1), 0);
  EXPECT_EQ(std::string(d.GetStateData(), d.GetStateDataLen()), "fine");
}

TEST(ClientLink, ChunkedStateIsFetchedInPieces) {
  struct Case {
    std::size_t total;
    std::vector<std::string> pieces;  // the requests after the first
  } cases[] = {
      {120500, {"[0]Big", "[1]Big", "[2]Big"}},
      {120000, {"[0]Big", "[1]Big", "[2]Big"}},  // a full last piece asks once more
      {500, {}},                                   // short: the plain reply
  };
  // A piece shorter than 60000 ends the fetch. 120500 bytes come as 60000, 60000 and 500. With
  // 120000 bytes the second piece is full, so a third request is needed, and its empty answer
  // shows the end.
  for (const auto& c : cases) {
    const std::string state = pattern(c.total);
    // A new server for each case, so that its request list holds nothing from the case before.
    FakeServer server([&](const Request& r) {
      Reply reply;
      if (r.data == "Big") {
        // This reply text, in place of the data, makes the client switch to requests of the form
        // "[n]Big".
        reply.data = state.size() > 60000 ? "TooBigForCommsLink" : state;
      } else {
        // Skips the "[" and stops at the "]": "[2]Big" gives 2.
        const std::size_t n = std::stoul(r.data.substr(1));
        // substr throws if it starts past the end. The capped start gives an empty piece instead.
        reply.data = state.substr(std::min(n * 60000, state.size()), 60000);
      }
      return reply;
    });
    woboDiagnosticLinkClient link;
    ASSERT_TRUE(link.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(link.GetChunkableState(0, 3, "Big"), 0);
    ASSERT_EQ(link.GetChunkableStateDataLen(), c.total);
    EXPECT_EQ(std::string(link.GetChunkableStateData(), c.total), state) << c.total;
    // The NUL behind the data is not part of the reported length.
    EXPECT_EQ(link.GetChunkableStateData()[c.total], '\0');
    const auto requests = server.Requests();
    // Stops the test on a wrong count, because the loop below indexes the requests by it.
    ASSERT_EQ(requests.size(), 1 + c.pieces.size()) << c.total;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(requests[i + 1].data, c.pieces[i]);
      EXPECT_EQ(requests[i + 1].type, RTVECUReadState);
      EXPECT_EQ(requests[i + 1].dev, 0);
      EXPECT_EQ(requests[i + 1].id, 3);
    }
    link.FreeChunkableStateData();
    EXPECT_EQ(link.GetChunkableStateData(), nullptr);
  }

  // A piece that fails ends the fetch with its answer.
  FakeServer failing([](const Request& r) {
    Reply reply;
    if (r.data == "Big") {
      reply.data = "TooBigForCommsLink";
    } else if (r.data.rfind("[0]", 0) == 0) {
      // A full piece, so the client has to ask for "[1]", which gets error 3. That makes three
      // requests: the plain one, "[0]" and "[1]".
      reply.data = std::string(60000, 'z');
    } else {
      reply.err = 3;
    }
    return reply;
  });
  woboDiagnosticLinkClient link;
  ASSERT_TRUE(link.Connect("127.0.0.1", failing.Port()));
  EXPECT_EQ(link.GetChunkableState(0, 3, "Big"), 3);
  EXPECT_EQ(failing.Requests().size(), 3u);
}

TEST(ClientLink, DiagnosticLinkResults) {
  Probe idle;
  // 4 means not connected, both before the first connect and after Disconnect at the end of this
  // test.
  EXPECT_EQ(idle.SendAction(1, 1), 4);
  EXPECT_EQ(idle.GetState(1, 1), 4);

  FakeServer server([](const Request& r) {
    Reply reply;
    if (r.data == "quiet") reply.silent = true;
    if (r.data == "err3") reply.err = 3;
    reply.data = "state:" + r.data;
    return reply;
  });
  Probe c;
  c.Timeout(1);
  ASSERT_TRUE(c.Connect("127.0.0.1", server.Port()));
  EXPECT_GT(c.LocalPort(), 0);
  EXPECT_EQ(c.RemotePort(), server.Port());
  EXPECT_STREQ(c.RemoteAddress(), "127.0.0.1");

  const uint8_t payload[] = {1, 2, 3};
  EXPECT_EQ(c.SendAction(7, 2, payload, sizeof(payload)), 0);
  // The server's error code is passed on as the result.
  EXPECT_EQ(c.SendAction(7, 5, "err3"), 3);
  EXPECT_EQ(c.GetState(8, 1, "abc"), 0);
  EXPECT_EQ(std::string(c.GetStateData(), c.GetStateDataLen()), "state:abc");
  const auto requests = server.Requests();
  // Two actions and one state read, kept in the order they were sent; the checks below rely on
  // that order.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].type, RTVECUAction);
  EXPECT_EQ(requests[0].dev, 7);
  EXPECT_EQ(requests[0].id, 2);
  EXPECT_EQ(requests[0].data, std::string("\x01\x02\x03", 3));
  EXPECT_EQ(requests[2].type, RTVECUReadState);

  const std::string tooLong(60001, 'x');
  // 60001 bytes are one more than a message can carry, which gives 5. The silent request below
  // runs into the one-second timeout and gives 6.
  EXPECT_EQ(c.SendAction(1, 1, tooLong.data(), tooLong.size()), 5);
  EXPECT_EQ(c.GetState(1, 1, "quiet"), 6);
  c.Disconnect();
  EXPECT_EQ(c.GetState(1, 1), 4);
}

TEST(ClientLink, ServerLinkConnects) {
  FakeServer server([](const Request& r) {
    Reply reply;
    reply.err = r.type == RTVECUVersion ? 0 : 1;
    reply.data = "info of " + r.data;
    return reply;
  });
  woboServerLinkClient link;
  EXPECT_FALSE(link.Send(RTVECUVersion, "ecu"));
  // The last argument says whether a server may be started when none answers.
  ASSERT_TRUE(link.Connect("127.0.0.1", server.Port(), false));
  EXPECT_TRUE(link.Connected());
  EXPECT_FALSE(link.ConnectFailedStart());
  EXPECT_EQ(link.RemotePort(), server.Port());
  ASSERT_TRUE(link.Send(RTVECUVersion, "ecu"));
  EXPECT_TRUE(link.Receive());
  EXPECT_EQ(link.ReceivedErrorCode(), 0);
  EXPECT_STREQ(link.ReceivedData(), "info of ecu");
  ASSERT_TRUE(link.Send(RTVECUListAliases, nullptr));
  // Read without a Receive in between: the code must already belong to the reply to this Send, not
  // to the earlier one, which had 0.
  EXPECT_EQ(link.ReceivedErrorCode(), 1);
  EXPECT_TRUE(link.IsLocal("127.0.0.1"));
  EXPECT_TRUE(link.Disconnect());
  // Disconnect reports whether there was a connection to close, so a second call gives false.
  EXPECT_FALSE(link.Disconnect());
}

TEST(ClientLink, NoServerAndNoStart) {
  const int port = closedPort();
  woboServerLinkClient link;
  EXPECT_FALSE(link.Connect("127.0.0.1", port, false));
  // The flag is set as well when starting a server was not allowed.
  EXPECT_TRUE(link.ConnectFailedStart());
  EXPECT_FALSE(link.Connect("127.0.0.1", port, true));  // no server can be started here
  EXPECT_TRUE(link.ConnectFailedStart());

  // A start that succeeds but brings no server: a plain failure.
  struct Starting : woboServerLinkClient {
    int starts = 0;
    // Claims success without starting anything, so Connect gets past the start and still finds
    // nobody on the port.
    bool AutostartWOBOServer(const char*) override {
      ++starts;
      return true;
    }
  } starting;
  EXPECT_FALSE(starting.Connect("127.0.0.1", port, true));
  // The flag stands for a server that was not started. Here the start itself worked, so it stays
  // false, and the start is tried once.
  EXPECT_FALSE(starting.ConnectFailedStart());
  EXPECT_EQ(starting.starts, 1);
}

TEST(ClientVesLib, MessagesAndResults) {
  FakeServer server([](const Request& r) {
    Reply reply;
    switch (r.type) {
      case RTVECULoad:
      case RTVECUAttach:
        // The alias name selects the error: "err6" makes the server answer with 6.
        if (r.data.rfind("err", 0) == 0) reply.err = static_cast<uint16_t>(std::stoi(r.data.substr(3)));
        reply.data = r.data == "err9" ? "77" : "4321";
        break;
      case RTVECUFindFiles: reply.data = "found:" + r.data; break;
      case RTVECUListLoaded: reply.data = "a\nb\n\nc"; break;
      case RTVECUCreateAlias: reply.data = std::string(300, 'x'); break;
      // Requests not listed above get error 1, which drives the failure checks further down.
      default: reply.err = 1; break;
    }
    return reply;
  });
  EXPECT_EQ(VesLibSelectServer("127.0.0.1", server.Port()), 0);  // not initialised: just remembered
  EXPECT_EQ(VesLibConnected(), 0);
  ASSERT_EQ(VesLibInitialize(), 0);
  EXPECT_EQ(VesLibConnected(), 1);

  VesLibEcuAliasType alias{};
  std::strcpy(alias.name, "ecu1");
  int port = -1;
  EXPECT_EQ(VesLibLoadECU(&alias, VesLibSMSlave, VesLibDMSilent, "-x", &port), 0);
  EXPECT_EQ(port, 4321);
  EXPECT_EQ(VesLibLoadECU(&alias, VesLibSMAuto, VesLibDMGui, nullptr, &port), 0);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Alias, start mode, display mode and extra options are joined by newlines. The automatic and
  // GUI modes and null options add nothing, as the second request shows.
  EXPECT_EQ(requests[0].data, "ecu1\n-slave\n-silent\n-x");
  EXPECT_EQ(requests[1].data, "ecu1");

  // Server errors: load 1 -> 3, 6 -> 4; attach 1 -> 3, 7 -> 5; others read as success.
  struct {
    const char* alias;
    int load;
    int attach;
    int port;
  } errors[] = {{"err1", 3, 3, 0}, {"err6", 4, 0, 4321}, {"err7", 0, 5, 4321}, {"err9", 0, 0, 77}};
  for (const auto& e : errors) {
    std::strcpy(alias.name, e.alias);
    // Preset to -1 to show that the call writes the port in both outcomes: the server's number on
    // success, 0 on failure.
    port = -1;
    EXPECT_EQ(VesLibLoadECU(&alias, VesLibSMAuto, VesLibDMGui, "", &port), e.load) << e.alias;
    EXPECT_EQ(port, e.load == 0 ? e.port : 0) << e.alias;
    port = -1;
    EXPECT_EQ(VesLibAttachToECU(&alias, &port), e.attach) << e.alias;
    EXPECT_EQ(port, e.attach == 0 ? e.port : 0) << e.alias;
  }

  char* text = nullptr;
  EXPECT_EQ(VesLibFindFiles("D", "*.x", &text), 0);
  // Both arguments travel in one text, joined by "|".
  EXPECT_STREQ(text, "found:D|*.x");
  VesLibFreeMemory(text);
  EXPECT_EQ(VesLibFindECUs("dir", &text), 0);  // a server error gives an empty text
  EXPECT_STREQ(text, "");
  VesLibFreeMemory(text);
  // Unlike the file search above, this call reports the server's error as 3 and sets the text to
  // null, so there is nothing to free.
  EXPECT_EQ(VesLibGetInfo(&alias, &text), 3);
  EXPECT_EQ(text, nullptr);

  VesLibEcuAliasType* list = nullptr;
  int count = -1;
  EXPECT_EQ(VesLibListLoadedECUs(&list, &count), 0);
  ASSERT_EQ(count, 2);  // up to the first empty line
  EXPECT_STREQ(list[0].name, "a");
  EXPECT_STREQ(list[1].name, "b");
  // The entries come as one block and are released by one call.
  VesLibFreeMemory(list);

  VesLibEcuInfoType info{};
  std::strcpy(info.path, "/ecus/one");
  EXPECT_EQ(VesLibCreateAlias(&info, &alias), 0);
  // The server sent 300 characters; 259 and the NUL fill the 260 of the name.
  EXPECT_EQ(std::strlen(alias.name), 259u);  // cut to fit with its NUL
  EXPECT_EQ(VesLibGetAliases(&info, &list, &count), 3);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VesLibFreeAlias(&alias), 3);

  EXPECT_EQ(VesLibExit(), 0);
  EXPECT_EQ(VesLibConnected(), 0);
  // After VesLibExit the calls give 2 again until the library is initialised.
  EXPECT_EQ(VesLibFindECUs("dir", &text), 2);

  // Nothing reachable and no server can be started.
  EXPECT_EQ(VesLibSelectServer("127.0.0.1", closedPort()), 0);
  // Reports 1 because nothing could be reached, yet the library counts as initialised from here
  // on. The next VesLibSelectServer therefore connects at once.
  EXPECT_EQ(VesLibInitialize(), 1);
  EXPECT_EQ(VesLibSelectServer("127.0.0.1", server.Port()), 0);  // initialised: reconnects
  EXPECT_EQ(VesLibConnected(), 1);
  EXPECT_EQ(VesLibExit(), 0);
}

TEST(ClientLink, EventReceiverTakesPushedEvents) {
  woboEventReceiver receiver;
  // Port 0 lets the system pick a free one, which LocalPort then reports.
  ASSERT_TRUE(receiver.Listen(0));
  const int port = receiver.LocalPort();
  ASSERT_GT(port, 0);
  EXPECT_FALSE(receiver.Connected());  // nobody yet, and no waiting

  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  // All three messages go out before the receiver has taken the connection, so it must deliver
  // them one at a time, in order.
  sendAll(s, ecuMessage(RTVECUEvent, 2, 3, 0, "ev") + ecuMessage(RTVECUAction, 2, 3, 0, "") +
                 ecuMessage(RTVECUEventTerminate, 0, 0, 0, ""));
  // Connected does not wait, so it is polled every 10 ms for at most 2 seconds.
  for (int i = 0; i < 200 && !receiver.Connected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(receiver.Connected());

  ASSERT_TRUE(receiver.Receive());
  const RTVECUMsg* m = receiver.GetEvent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Header.MsgDev, 2);
  EXPECT_EQ(m->Header.MsgID, 3);
  EXPECT_STREQ(m->MsgData, "ev");
  ASSERT_TRUE(receiver.Receive());
  // A message of another type is received all the same, but only GetECUMsg hands it out.
  EXPECT_EQ(receiver.GetEvent(), nullptr);  // not an event
  EXPECT_NE(receiver.GetECUMsg(), nullptr);
  ASSERT_TRUE(receiver.Receive());
  ASSERT_NE(receiver.GetEvent(), nullptr);
  // The terminate message counts as an event, so a reader has to tell the two apart by type.
  EXPECT_EQ(receiver.GetEvent()->Header.MsgType, RTVECUEventTerminate);
  ::close(s);
  // The closed peer ends the wait, and the receiver drops the connection as well.
  EXPECT_FALSE(receiver.Receive());  // the pusher went away
  EXPECT_FALSE(receiver.Connected());
}

}  // namespace
