// What the reporter and the exit handler need of an I/O unit. The console layer derives
// its two units from this; the run-time never sees more of them than this interface.
#pragma once

#include <atomic>
#include <string>

// Who has a unit: nobody, a statement running on it, or the exit path closing it. A unit
// changes hands only by compare-exchange, so a statement on the dialog thread and the exit
// path on the console-event thread never both have it.
enum class vex_unit_holder : int { none, statement, exit_path };

// What a failing statement does to its unit before the report: nothing, release it (the
// statement is over), or reset it (close the channel, clear the state).
enum class vex_post_action { none, release, reset };

struct vex_unit {
    int number = 0;
    std::string file_name; // empty: the unit has no name (reports show "Unknown")
    int os_error = 0;      // system error of the last failed transfer; 0 when none is stored
    bool connected = false;

    virtual ~vex_unit() = default;
    virtual void release() { unclaim(vex_unit_holder::statement); } // the statement is over
    virtual void reset() {}               // close the channel, clear the state
    virtual bool close() { return true; } // at the end of the run; false on failure

    // Takes the unit for holder. Returns vex_unit_holder::none when it was taken, otherwise
    // who has it (and the unit is left alone). Acquires what the last holder wrote.
    vex_unit_holder claim(vex_unit_holder holder) {
        vex_unit_holder expected = vex_unit_holder::none;
        if (holder_.compare_exchange_strong(expected, holder, std::memory_order_acq_rel))
            return vex_unit_holder::none;
        return expected;
    }
    // Gives the unit up when holder has it; publishes what holder wrote to the next one.
    void unclaim(vex_unit_holder holder) {
        vex_unit_holder expected = holder;
        holder_.compare_exchange_strong(expected, vex_unit_holder::none, std::memory_order_acq_rel);
    }
    bool busy() const { return holder_.load(std::memory_order_acquire) != vex_unit_holder::none; }

  private:
    std::atomic<vex_unit_holder> holder_{vex_unit_holder::none};
};

// Units register themselves when they are connected, so that the exit handler can close
// every connected unit once at the end of the run.
void vex_register_unit(vex_unit& unit);

// The connected units, in the order they were connected (for the exit handler).
int vex_registered_unit_count();
vex_unit* vex_registered_unit(int index);
