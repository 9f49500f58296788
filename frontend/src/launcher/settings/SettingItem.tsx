import type { ComponentChildren } from 'preact';

interface Props {
  title: ComponentChildren;
  help?: ComponentChildren;
  inline?: boolean;
  children?: ComponentChildren;
}

// One row of the settings: its title, an optional muted help and its controls.
export function SettingItem({ title, help, inline = false, children }: Props) {
  return (
    <div class={inline ? 'set-item inline' : 'set-item'}>
      <div class="set-text">
        <h3>{title}</h3>
        {help !== undefined && <p class="muted small">{help}</p>}
      </div>
      {children !== undefined && <div class="set-ctrl">{children}</div>}
    </div>
  );
}

interface SwitchProps {
  id: string;
  title: string;
  help: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}

// A setting that is one switch, labelled by its title.
export function SwitchItem({ id, title, help, checked, disabled = false, onChange }: SwitchProps) {
  return (
    <div class="set-item inline">
      <div class="set-text">
        <h3>
          <label for={id}>{title}</label>
        </h3>
        <p class="muted small">{help}</p>
      </div>
      <div class="set-ctrl">
        <input type="checkbox" role="switch" class="switch" id={id} checked={checked} disabled={disabled}
          onChange={(event) => {
            const wanted = event.currentTarget.checked;
            // The switch shows what is held (saved, or answered by the core) until that changes.
            event.currentTarget.checked = checked;
            onChange(wanted);
          }} />
      </div>
    </div>
  );
}
