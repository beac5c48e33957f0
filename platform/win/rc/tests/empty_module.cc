// A module that carries nothing but the resources the build adds to it.
