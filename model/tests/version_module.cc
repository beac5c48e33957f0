// A module that carries nothing but the version block its resource script gives it; the plotter
// definition tests put copies of it where the plug-in would be.
