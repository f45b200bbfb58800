// The online layer's tickets (an identity and a nonce, checked at the next
// pump) and the pump that delivers the events.

#include "platform/online/OnlineEndpoint.h"

#include "platform/os/Os.h"

#include <cstring>

namespace plat {

// Appends a nonce to its age queue and, once the queue is over the limit, forgets the oldest in
// both the queue and the matching lookup table. Callers add to the table first and call this only
// for a new nonce, so each stands in the queue once.
void OnlineEndpoint::RememberNonce(std::deque<OnlineNonce>& order, const OnlineNonce& nonce)
{
    order.push_back(nonce);
    if (order.size() > ONLINE_MAX_NONCES) {
        if (&order == &m_CancelledOrder)
            m_Cancelled.erase(order.front());
        else
            m_Seen.erase(order.front());
        order.pop_front();
    }
}

// Writes a fresh ticket to `out` and keeps its nonce under the returned handle for CancelTicket.
// When the buffer is too small or no random bytes can be had, it returns 0, sets the length to 0
// and leaves `out` untouched.
uint32_t OnlineEndpoint::GetTicket(void* out, uint32_t capacity, uint32_t* length)
{
    OnlineTicket ticket;
    ticket.identity = m_Identity;
    if (capacity < ONLINE_TICKET_SIZE || !GetRandomBytes(ticket.nonce.data(), ticket.nonce.size())) {
        if (length)
            *length = 0;
        return 0;
    }
    uint8_t bytes[ONLINE_TICKET_SIZE];
    WriteTicket(bytes, ticket);
    std::memcpy(out, bytes, sizeof(bytes));
    if (length)
        *length = ONLINE_TICKET_SIZE;
    const uint32_t handle = m_NextTicket++;
    m_OwnTickets[handle] = ticket.nonce;
    return handle;
}

// Tells every link that has finished its hello that the ticket is void, and notes the nonce here
// too so that this endpoint's own checks refuse it. An unknown or already cancelled handle does
// nothing.
void OnlineEndpoint::CancelTicket(uint32_t handle)
{
    auto it = m_OwnTickets.find(handle);
    if (it == m_OwnTickets.end())
        return;
    uint8_t notice[ONLINE_CANCEL_SIZE];
    WriteCancel(notice, it->second);
    for (auto& [serial, link] : m_Links)
        if (link.helloDone)
            SendOn(link, 1, notice, sizeof(notice), true);
    if (m_Cancelled.insert(it->second).second)
        RememberNonce(m_CancelledOrder, it->second);
    m_OwnTickets.erase(it);
}

// Checks only the ticket's form and queues it; the verdict comes as an event from the next Pump.
// Returning 1 means it was refused at once and no event follows. If no link fits the sender,
// check.link stays 0, which Pump turns into a verdict.
uint32_t OnlineEndpoint::BeginAuth(const void* ticket, uint32_t length, OnlineId sender)
{
    Check check;
    if (length > ONLINE_MAX_TICKET || sender == 0 ||
        !ReadTicket(static_cast<const uint8_t*>(ticket), length, &check.ticket))
        return 1;
    check.sender = sender;
    // The connection that carries the sender's records: its own on the listen
    // server, the one to the listen server on a client.
    for (const auto& [serial, link] : m_Links)
        if (link.helloDone && (link.identity == sender || !m_bListenServer))
            check.link = serial;
    m_Checks.push_back(check);
    return 0;
}

void OnlineEndpoint::EndAuth(OnlineId sender)
{
    // Only checks still waiting for a pump are dropped. Nonces already seen stay remembered.
    std::erase_if(m_Checks, [sender](const Check& c) { return c.sender == sender; });
}

// Takes in network traffic first, so that a cancel that has just arrived counts in this pump's
// verdicts, and delivers events last.
void OnlineEndpoint::Pump(OnlineEventFn fn, void* user)
{
    Service();
    ServiceQueries();
    StepRequests();
    for (const Check& check : m_Checks) {
        uint32_t verdict = ONLINE_AUTH_OK;
        // A nonce belongs to the link that first presented it: the same link may present it again
        // and get OK, while another link gets REPLAYED.
        auto seen = m_Seen.find(check.ticket.nonce);
        if (check.ticket.identity != check.sender || check.link == 0)
            verdict = ONLINE_AUTH_OTHER_IDENTITY;
        else if (m_Cancelled.count(check.ticket.nonce))
            verdict = ONLINE_AUTH_CANCELLED;
        else if (seen != m_Seen.end() && seen->second != check.link)
            verdict = ONLINE_AUTH_REPLAYED;
        else if (seen == m_Seen.end()) {
            m_Seen[check.ticket.nonce] = check.link;
            RememberNonce(m_SeenOrder, check.ticket.nonce);
        }
        OnlineEvent event = MakeEvent(OnlineEventKind::AuthVerdict, check.sender);
        event.code = verdict;
        Queue(std::move(event));
    }
    m_Checks.clear();
    // The queue is swapped out before delivery, so a callback that queues an event doesn't change
    // the list being walked; that event waits for the next pump. The checks are cleared before
    // this, so a BeginAuth from a callback is kept too.
    std::deque<OnlineEvent> events;
    events.swap(m_Events);
    for (const OnlineEvent& event : events)
        if (fn)
            fn(event, user);
}

} // namespace plat
