// The renderer and device bases of every host device. Their virtual operations come in the host's
// order (see docs/host-vorla.md); a device overrides what it draws differently.
#pragma once

#include <cstdint>

#include "vt_actions.h"
#include "vt_counted.h"
#include "vt_options.h"

class VT_Document_Info;

// What the host's renderer needs of any drawing target: renderer options and action records.
class VORLA_API VT_Renderer_Data : public VT_Counted {
 public:
  // Every action record holds the host's standard routine, owned by this renderer.
  VT_Renderer_Data();
  VT_Renderer_Data(const VT_Renderer_Data&) = delete;
  VT_Renderer_Data& operator=(const VT_Renderer_Data&) = delete;
  ~VT_Renderer_Data() override;

  // Host query without a use on this system: answers 0.
  virtual int32_t reserved_query();
  // The renderer options the device offers (its limits: buffer depth, window size, palette).
  virtual VT_Renderer_Options& renderer_options();
  virtual const VT_Renderer_Options& renderer_options() const;
  // Brings every current option within what the device offers (here: the renderer options).
  virtual void optimize_current_options();
  // Brings the current renderer options within the device's: a buffer depth, pixel aspect,
  // window size or palette that is not set is taken from the device's renderer options, and a
  // window larger than the device's is cut to it.
  virtual void optimize_current_renderer_options();

  // The options the host draws the current picture with (as opposed to renderer_options()).
  VT_Renderer_Options& current_renderer_options() { return m_current_renderer_options; }
  const VT_Renderer_Options& current_renderer_options() const { return m_current_renderer_options; }

  VT_Renderer_Actions& actions() { return m_actions; }
  const VT_Renderer_Actions& actions() const { return m_actions; }

  // Installs the host's standard routines, each as {this, routine, null, 1}. With `replace_all`
  // every record is replaced; without it only records that hold no routine are filled, so a
  // device's own routines stay.
  void set_standard_actions(bool replace_all);

 protected:
  VT_Renderer_Options m_renderer_options;
  VT_Renderer_Options m_current_renderer_options;
  VT_Renderer_Actions m_actions;
};

// A device: a renderer with an option table and a picture life cycle.
class VORLA_API VT_Device_Data : public VT_Renderer_Data {
 public:
  VT_Device_Data();
  ~VT_Device_Data() override;

  // Optimises the current renderer options (the device has no other current options).
  void optimize_current_options() override;

  // The device's option table.
  virtual VT_Option_Table& option_table();
  // Sets the device up for the current configuration; the host's own makes the current renderer
  // options the device's and answers 0. Errors are raised as host exceptions.
  virtual int32_t establish_configuration();
  // Establishes every device of a chain; a single device: establish_configuration().
  virtual int32_t establish_all();
  // Starts a picture (page) of the document described by `info` (may be null); host's own: nothing.
  virtual void begin_picture(VT_Document_Info* info);
  // Starts the picture on every device of a chain; a single device: begin_picture(info).
  virtual void begin_picture_all(VT_Document_Info* info);
  // Ends the picture; host's own: nothing.
  virtual void end_picture();
  // Ends the picture on every device of a chain; a single device: end_picture().
  virtual void end_picture_all();
  // Shows what was drawn so far; host's own: nothing.
  virtual void update();
  // Updates every device of a chain; a single device: update().
  virtual void update_all();
  // Host notification without a use on this system: does nothing.
  virtual void reserved_notify();

 protected:
  VT_Option_Table m_option_table;
};
